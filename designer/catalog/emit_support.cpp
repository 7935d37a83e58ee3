/*
 * Provides the building blocks for generated calls: property reads, a text builder for one call,
 * and a factory that turns a table of argument forms into a creation emitter. The emitter walks
 * its table in order, writes each entry as script text and appends it to the call. Arguments are
 * joined as given, so quoting must happen before they reach the builder.
 */
#include "designer/catalog/emit_support.h"

#include <cmath>

#include "designer/catalog/script_literals.h"
#include "designer/document/document.h"

namespace kiv::designer::emit {

// The fallback comes from the caller, not from the widget definition, so emitters that read the
// same key must pass the same one.
std::string str(const DesignNode& node, const char* key, const char* def) {
  return node.props.getString(key, def);
}
int64_t num(const DesignNode& node, const char* key, int64_t def) { return node.props.getInt(key, def); }
double real(const DesignNode& node, const char* key, double def) { return node.props.getDouble(key, def); }
bool flag(const DesignNode& node, const char* key, bool def) { return node.props.getBool(key, def); }
uint32_t colour(const DesignNode& node, const char* key, uint32_t def) { return node.props.getColor(key, def); }

std::string shortHex(uint32_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // The body runs at least once, which gives 0x0 for zero. For 0x1AF the digits come out as F, A,
  // 1 and are inserted at the front.
  do {
    digits.insert(digits.begin(), kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return "0x" + digits;
}

// The parenthesis stays open until text() closes it. As $hWin is already there, arg can put a
// comma before every argument.
Call::Call(const std::string& fn) : text_(fn + "($hWin") {}

Call& Call::arg(const std::string& a) {
  text_ += ", ";
  text_ += a;
  return *this;
}

// For example, _UI_ButtonSetLoading with $b and True gives _UI_ButtonSetLoading($hWin, $b, True).
std::string setupLine(const std::string& fn, const std::string& var, std::initializer_list<std::string> args) {
  Call call(fn);
  call.arg(var);
  for (const std::string& a : args) call.arg(a);
  // The move selects the overload that hands over the buffer instead of copying it.
  return std::move(call).text();
}

namespace {

std::string chartConst(int64_t v) {
  switch (v) {
    case 1: return "$KIV_CHART_BAR";
    case 2: return "$KIV_CHART_PIE";
    case 3: return "$KIV_CHART_AREA";
    default: return "$KIV_CHART_LINE";
  }
}

// Right is the fallback for 1 and for unknown values; left needs an explicit 0.
std::string drawerConst(int64_t v) {
  switch (v) {
    case 0: return "$KIV_DRAWER_LEFT";
    case 2: return "$KIV_DRAWER_TOP";
    case 3: return "$KIV_DRAWER_BOTTOM";
    default: return "$KIV_DRAWER_RIGHT";
  }
}

// The form decides which field of Arg serves as the default; the others are ignored.
std::string writeArg(const Arg& a, const DesignNode& node, CodeCtx& ctx) {
  switch (a.form) {
    case Form::Parent: return ctx.parentExpr(node);
    case Form::Rect: return rectArgs(node);
    case Form::Text: {
      // Quoted from the stored text itself: texts may be megabytes long.
      const PropValue* v = node.props.find(a.key);
      return au3Quote(v && v->tag == PropValue::kString ? std::string_view(v->stringValue) : std::string_view(a.text));
    }
    case Form::Int: return std::to_string(num(node, a.key, a.integer));
    case Form::Number: {
      // The script cannot spell a value that is no finite number; the default stands in.
      const double v = real(node, a.key, a.real);
      return formatNumber(std::isfinite(v) ? v : a.real);
    }
    case Form::Bit: return flag(node, a.key, false) ? "1" : "0";
    case Form::Variant: return variantConst(num(node, a.key, 0));
    case Form::Colour: return shortHex(colour(node, a.key, static_cast<uint32_t>(a.integer)));
    case Form::TrueIfTrue: return flag(node, a.key, false) ? "True" : "False";
    // The fallback is true here, so a missing property gives True, whereas TrueIfTrue gives False.
    case Form::FalseIfFalse: return flag(node, a.key, true) ? "True" : "False";
    case Form::IsOne: return num(node, a.key, 0) == 1 ? "1" : "0";
    case Form::EmptyText: return "\"\"";
    case Form::ChartType: return chartConst(num(node, a.key, a.integer));
    case Form::DrawerSide: return drawerConst(num(node, a.key, a.integer));
    case Form::X: return std::to_string(node.x);
    case Form::Y: return std::to_string(node.y);
    case Form::W: return std::to_string(node.w);
  }
  // Reached only by a form without a case above; add a case for every new Form.
  return std::string();
}

}  // namespace

// The closure owns the vector, but Arg holds plain pointers for key and text, so these must
// outlive the emitter, as string literals do.
CreateEmitter callEmitter(std::string fn, std::vector<Arg> args) {
  return [fn = std::move(fn), args = std::move(args)](const DesignNode& node, CodeCtx& ctx) {
    Call call(fn);
    for (const Arg& a : args) call.arg(writeArg(a, node, ctx));
    return std::move(call).text();
  };
}

}  // namespace kiv::designer::emit
