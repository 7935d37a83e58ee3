/*
 * Calls the exports listed in kSignatures with harmless and hostile arguments, and checks their
 * results, last error and stack balance. Each row's signature text is parsed, and every
 * parameter's kind letter picks a harmless argument. variants_of then copies that base list and
 * changes one parameter at a time, or a buffer together with its capacity. The pointers lead into
 * an ArgumentStore owned by the running sweep, so it must outlive the calls. The last error is
 * primed before each swept call, so that what is read afterwards can be put down to that call.
 */
#include "tests/support/harness/sweep.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace harness {
namespace {

// Harmless script callbacks: stdcall, popping 0 to 4 argument slots. They
// answer 1, which lets a window close when one is its before-close callback.
int __stdcall callback0() { return 1; }
int __stdcall callback1(uint32_t) { return 1; }
int __stdcall callback2(uint32_t, uint32_t) { return 1; }
int __stdcall callback3(uint32_t, uint32_t, uint32_t) { return 1; }
int __stdcall callback4(uint32_t, uint32_t, uint32_t, uint32_t) { return 1; }
int __stdcall callback5(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 1; }

// With stdcall on 32-bit x86 the callee pops its own arguments, so a callback with the wrong slot
// count would leave its caller's stack unbalanced. Five slots is the largest count served here.
const void* harmless_callback(std::size_t slots) {
  switch (slots) {
    case 0: return reinterpret_cast<const void*>(&callback0);
    case 1: return reinterpret_cast<const void*>(&callback1);
    case 2: return reinterpret_cast<const void*>(&callback2);
    case 3: return reinterpret_cast<const void*>(&callback3);
    case 4: return reinterpret_cast<const void*>(&callback4);
    default: return reinterpret_cast<const void*>(&callback5);
  }
}

// Each char becomes one wchar_t with no decoding, which is right for ASCII text only.
std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

long long default_number(const Param& param, long long otherwise) {
  // `otherwise` stands in only for a missing default. A default that does not begin with a decimal
  // number yields 0, because strtoll then converts nothing.
  return param.has_default ? std::strtoll(param.default_text.c_str(), nullptr, 10) : otherwise;
}

// "e{grid}" asks for a grid, "e{_UI_Radio}" for an element made by that creator.
bool names_element_kind(const Param& param) {
  // rfind with position 0 can match only at the start, so this is a prefix test.
  return param.kind == 'e' && (param.default_text == "grid" || param.default_text.rfind("_UI_", 0) == 0);
}

// A default written in the signature wins over the fallback of the kind. Kinds 'b', 'p' and 'q'
// hand out the store's own memory, so two such outputs of the same sort in one row point to the
// same place.
Arg harmless_arg(const Param& param, HWND window, int element, ArgumentStore& store) {
  switch (param.kind) {
    case 'h': return arg_ptr(window);
    case 'w': return arg_ptr(nullptr);
    case 'i': return arg_int(static_cast<int32_t>(default_number(param, 0)));
    case 'e':
      // A numeric default is passed as it stands: "e" with default -1 sends -1, while no default,
      // or one that names a kind, sends `element`.
      return arg_int(param.has_default && !names_element_kind(param) ? static_cast<int32_t>(default_number(param, 0))
                                                                      : element);
    case 'u': return arg_uint(static_cast<uint32_t>(default_number(param, 0)));
    case 'f': return arg_float(param.has_default ? std::strtof(param.default_text.c_str(), nullptr) : 1.0f);
    case 'd': return arg_double(param.has_default ? std::strtod(param.default_text.c_str(), nullptr) : 0.0);
    case 'l': return arg_int64(default_number(param, 0));
    case 'c': return arg_ptr(harmless_callback(param.limit));
    case 'x': return arg_uint(0);
    case 's':
    case 'o': return arg_ptr(store.text(param.has_default ? widen(param.default_text) : L"x"));
    case 'b': return arg_ptr(store.buffer());
    // The capacity matches the store's buffer of 64 units, so a call that respects it cannot write
    // past the end.
    case 'n': return arg_int(ArgumentStore::kBufferUnits);
    case 'p':
    case 'q': return arg_ptr(store.scratch());
    default:
      ADD_FAILURE() << "unknown parameter kind " << param.kind;
      return arg_uint(0);
  }
}

bool swept(const ExportSignature& row) { return (row.traits & kNotSwept) == 0; }

// Only the first parameter counts; a row whose 'h' comes later is left out.
bool looks_window_up(const ExportSignature& row, const Signature& signature) {
  return (row.traits & kNoLookup) == 0 && !signature.params.empty() && signature.params[0].kind == 'h';
}

// One hostile variant: the arguments, and either the code a failure must carry
// or -1 when only survival (and a code with every failure) is expected.
struct Variant {
  std::vector<Arg> args;
  std::string what;
  int code = -1;
  bool failure_needs_code = false;  // a failure value must come with a code
};

// The expected codes are 4 for a NULL or a bad capacity, 9 for a text that is too long and 2 for
// an unknown element id. Kind 'h' has no case, so the window stays the real one, and 'n' varies
// only together with the 'b' before it.
std::vector<Variant> variants_of(const Signature& signature, HWND window, int element, ArgumentStore& store) {
  std::vector<Variant> variants;
  const std::vector<Arg> base = harmless_args(signature, window, store, element);
  variants.push_back({base, "harmless arguments", -1});
  auto with = [&](std::size_t index, Arg arg, const std::string& what, int code) {
    Variant variant{base, "parameter " + std::to_string(index) + ": " + what, code};
    variant.args[index] = arg;
    variants.push_back(variant);
    // An index is returned rather than a reference, because a later push_back may move the
    // variants.
    return variants.size() - 1;
  };
  for (std::size_t i = 0; i < signature.params.size(); ++i) {
    const Param& param = signature.params[i];
    switch (param.kind) {
      case 's':
        with(i, arg_ptr(nullptr), "NULL text", 4);
        // A limit of 0 adds no variant. A limit of 10 gives a text of 11 characters, the shortest
        // that breaks it.
        if (param.limit > 0) with(i, arg_ptr(store.text(std::wstring(param.limit + 1, L'a'))), "text over its limit", 9);
        break;
      case 'o':
        with(i, arg_ptr(nullptr), "NULL optional text", -1);
        with(i, arg_ptr(store.text(L"")), "empty text", -1);
        if (param.limit > 0) with(i, arg_ptr(store.text(std::wstring(param.limit + 1, L'a'))), "text over its limit", 9);
        break;
      case 'b':
        if (i + 1 < signature.params.size() && signature.params[i + 1].kind == 'n') {
          const struct {
            bool buffer;
            int capacity;
            const char* what;
          } pairs[] = {{false, 5, "NULL buffer with capacity 5"},
                       {true, 0, "buffer with capacity 0"},
                       {true, -1, "buffer with capacity -1"},
                       {false, INT_MIN, "NULL buffer with capacity INT_MIN"}};
          for (const auto& pair : pairs) {
            // With 'b' at index 1 and 'n' at index 2, the third pair passes the real buffer at 1
            // and then overwrites argument 2 with -1. Both changes are needed, since the base list
            // holds a valid capacity.
            const std::size_t at = with(i, arg_ptr(pair.buffer ? store.buffer() : nullptr), pair.what, 4);
            variants[at].args[i + 1] = arg_int(pair.capacity);
          }
        }
        break;
      case 'p': with(i, arg_ptr(nullptr), "NULL output", 4); break;
      case 'q': with(i, arg_ptr(nullptr), "NULL optional output", -1); break;
      case 'e':
        for (int id : {-1, 999999, INT_MIN, INT_MAX}) with(i, arg_int(id), "id " + std::to_string(id) + " never given out", 2);
        break;
      case 'i':
        for (int value : {INT_MIN, -1, INT_MAX}) {
          // Such a value may be acceptable to the export, so success passes too; only a failure
          // result is asked for a code.
          variants[with(i, arg_int(value), "int " + std::to_string(value), -1)].failure_needs_code = true;
        }
        break;
      case 'u':
        for (uint32_t value : {0u, 0xFFFFFFFFu}) with(i, arg_uint(value), "unsigned " + std::to_string(value), -1);
        break;
      case 'f':
        for (float value : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), 1e30f}) {
          with(i, arg_float(value), "float " + std::to_string(value), -1);
        }
        break;
      case 'd':
        for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300}) {
          with(i, arg_double(value), "double " + std::to_string(value), -1);
        }
        break;
      case 'l':
        for (long long value : {LLONG_MIN, -1LL, LLONG_MAX}) with(i, arg_int64(value), "int64 " + std::to_string(value), -1);
        break;
      case 'w':
        with(i, arg_ptr(bogus_handle()), "handle that is no window", -1);
        break;
      case 'c': with(i, arg_ptr(nullptr), "NULL callback", -1); break;
      case 'x': with(i, arg_uint(0xFFFFFFFFu), "all-ones parameter", -1); break;
      default: break;
    }
  }
  return variants;
}

}  // namespace

const wchar_t* ArgumentStore::text(std::wstring value) {
  // A deque does not move its elements on push_back, so pointers returned earlier stay valid. In a
  // vector, growth could move short strings along with the characters stored inside them.
  texts_.push_back(std::move(value));
  return texts_.back().c_str();
}

std::vector<Arg> harmless_args(const Signature& signature, HWND window, ArgumentStore& store, int element) {
  std::vector<Arg> args;
  // Arguments keep the order of the parameters, so args[i] belongs to params[i]; variants_of
  // relies on this.
  for (const Param& param : signature.params) args.push_back(harmless_arg(param, window, element, store));
  return args;
}

HWND bogus_handle() {
  // Handle values are small multiples of 2 or 4; this one is odd and high.
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFE1235));
}

namespace {
DWORD WINAPI run_body(void* context) {
  (*static_cast<const std::function<void()>*>(context))();
  return 0;
}
}  // namespace

void run_on_other_thread(const std::function<void()>& body) {
  constexpr SIZE_T kCommittedStack = 1 << 20;
  // With creation flags of 0 the size is the amount committed at the start, here 1 MiB. The thread
  // gets the address of `body`, not a copy.
  HANDLE thread = CreateThread(nullptr, kCommittedStack, run_body,
                               const_cast<std::function<void()>*>(&body), 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The wait also keeps `body` alive for as long as the thread uses it.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

void prime_last_error() {
  call("_UI_SetLogLevel", {arg_int(-1)});
  // A failed ASSERT leaves only this function; the caller still goes on to its own call.
  ASSERT_EQ(last_error(), 7);
}

void expect_lookup_failure(HWND handle, int code) {
  ArgumentStore store;
  for (const ExportSignature& row : kSignatures) {
    const Signature signature = parse_signature(row.signature);
    if (!swept(row) || !looks_window_up(row, signature)) continue;
    prime_last_error();
    // No element is passed, so 'e' parameters without an id of their own get 0.
    const CallResult result = call_export(row.name, signature.result, harmless_args(signature, handle, store));
    SCOPED_TRACE(testing::Message() << row.name << " with handle " << handle);
    EXPECT_EQ(result.unpopped, 0) << "the stack did not balance";
    EXPECT_EQ(result.as_number(signature.result), row.failure);
    EXPECT_EQ(last_error(), code);
  }
}

namespace {

// A new element of the window for one row: the kind the row's element
// parameter names (a grid, or what a creator export makes from its own
// harmless arguments under the root), else a panel. Each row gets its own, so
// that a row that removes or reshapes its element leaves the next row
// unaffected.
int fresh_element(HWND window, const Signature& signature, ArgumentStore& store) {
  std::string kind;
  bool wanted = false;
  for (const Param& param : signature.params) {
    if (param.kind != 'e') continue;
    wanted = true;
    // The first kind named wins, and every 'e' parameter of the row that has no id of its own
    // receives the same element.
    if (kind.empty() && names_element_kind(param)) kind = param.default_text;
  }
  if (!wanted) return 0;
  int id = 0;
  if (kind == "grid") {
    id = static_cast<int>(call("_UI_Grid", {arg_ptr(window), arg_int(0), arg_int(2), arg_int(0), arg_int(0),
                                            arg_int(100), arg_int(60)}));
  } else if (!kind.empty()) {
    const ExportSignature* creator = find_signature(kind.c_str());
    if (creator == nullptr) {
      ADD_FAILURE() << kind << " has no signature row";
      return 0;
    }
    id = static_cast<int>(call(creator->name, harmless_args(parse_signature(creator->signature), window, store)));
  } else {
    id = static_cast<int>(call("_UI_Panel", {arg_ptr(window), arg_int(0), arg_int(0), arg_int(0), arg_int(100),
                                             arg_int(60)}));
  }
  // This does not stop the sweep: the row still runs with the id it got.
  EXPECT_GT(id, 0) << "the element the row works on";
  return id;
}

}  // namespace

void sweep_parameters(HWND window) {
  ArgumentStore store;
  for (const ExportSignature& row : kSignatures) {
    // One window serves the whole loop, so rows marked kDestroys are skipped here, though
    // expect_lookup_failure does call them.
    if (!swept(row) || (row.traits & kDestroys)) continue;
    const Signature signature = parse_signature(row.signature);
    // The element is made once per row and shared by its variants, with the harmless call first.
    const int element = fresh_element(window, signature, store);
    for (const Variant& variant : variants_of(signature, window, element, store)) {
      SCOPED_TRACE(testing::Message() << row.name << ", " << variant.what);
      prime_last_error();
      const CallResult result = call_export(row.name, signature.result, variant.args);
      // The code is read before the checks, straight after the call it belongs to.
      const int code = last_error();
      EXPECT_EQ(result.unpopped, 0) << "the stack did not balance";
      const bool failed = result.as_number(signature.result) == row.failure;
      // For example, NULL text has code 4, so the call must return row.failure and leave 4. A NULL
      // callback has -1, so either outcome is accepted.
      if (variant.code >= 0) {
        EXPECT_TRUE(failed) << "result " << result.as_number(signature.result);
        EXPECT_EQ(code, variant.code);
      } else if (variant.failure_needs_code && failed && (row.traits & (kSetsNothing | kFailureIsAnAnswer)) == 0) {
        EXPECT_NE(code, 0) << "a failure without a code";
      }
      if (row.traits & kSetsNothing) {
        // 7 is the primed value, so finding it again shows that the call neither replaced nor
        // cleared it.
        EXPECT_EQ(code, 7) << "the last error was touched";
      }
    }
  }
}

}  // namespace harness
