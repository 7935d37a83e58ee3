#pragma once
// Shared pieces of the code emitters: typed property reads with the emitters'
// own defaults, argument forms, and the table-driven creation call that most
// widget types use.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "designer/catalog/code_ctx.h"
#include "designer/catalog/widget_def.h"

namespace kiv::designer::emit {

std::string str(const DesignNode& node, const char* key, const char* def = "");
int64_t num(const DesignNode& node, const char* key, int64_t def);
double real(const DesignNode& node, const char* key, double def);
bool flag(const DesignNode& node, const char* key, bool def);
uint32_t colour(const DesignNode& node, const char* key, uint32_t def);

// "0x" and the upper-case hexadecimal digits without leading zeros ("0x0" for 0).
std::string shortHex(uint32_t v);

// One statement or call: "fn($hWin" then ", arg" per argument, then ")".
class Call {
 public:
  explicit Call(const std::string& fn);
  Call& arg(const std::string& a);
  std::string text() const& { return text_ + ")"; }
  // A finished call gives its text away instead of copying it: creation
  // calls can carry texts of megabytes.
  std::string text() && {
    text_ += ')';
    return std::move(text_);
  }

 private:
  std::string text_;
};

// A setup line: fn($hWin, var[, args...]).
std::string setupLine(const std::string& fn, const std::string& var, std::initializer_list<std::string> args = {});

// How one argument of a table-driven creation call is written.
enum class Form {
  Parent,      // the parent expression from the context
  Rect,        // x, y, w, h
  Text,        // au3Quote of the string property (default: text)
  Int,         // the integer property in decimal (default: integer)
  Number,      // formatNumber of the double property (default: real)
  Bit,         // "1" when the Bool property is true, else "0"
  Variant,     // variantConst of the integer property
  Colour,      // shortHex of the colour property (default: integer)
  TrueIfTrue,  // "True" only for a Bool true, else "False"
  FalseIfFalse,  // "False" only for a Bool false, else "True"
  IsOne,       // "1" when the integer property is exactly 1, else "0"
  EmptyText,   // an empty string literal
  ChartType,   // $KIV_CHART_* from the integer property
  DrawerSide,  // $KIV_DRAWER_* from the integer property
  X,           // the node's x, y or w alone
  Y,
  W,
};

struct Arg {
  Form form;
  const char* key = "";
  const char* text = "";
  int64_t integer = 0;
  double real = 0.0;
};

inline Arg parent() { return {Form::Parent}; }
inline Arg rect() { return {Form::Rect}; }
inline Arg text(const char* key, const char* def = "") { return {Form::Text, key, def}; }
inline Arg integer(const char* key, int64_t def) { return {Form::Int, key, "", def}; }
inline Arg number(const char* key, double def) { return {Form::Number, key, "", 0, def}; }
inline Arg bit(const char* key) { return {Form::Bit, key}; }
inline Arg of(Form form, const char* key = "", int64_t def = 0) { return {form, key, "", def}; }

// A creation emitter that writes fn($hWin, args...) with the given forms.
CreateEmitter callEmitter(std::string fn, std::vector<Arg> args);

}  // namespace kiv::designer::emit
