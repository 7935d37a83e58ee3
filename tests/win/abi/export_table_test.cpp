// Checks the export directory of the built KIV.dll against src/api/exports.txt.
//
// The DLL is read as a file and its PE export directory parsed by hand, so the
// check sees exactly what a script host's loader sees: names, ordinals and their
// order, without running any of the library's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kExportCount = 756;

std::vector<unsigned char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Under Wine a Unix absolute path resolves against the current drive; the
  // source tree is always reachable through Z:, which maps the Unix root.
  if (!in && !path.empty() && path[0] == '/') in.open("Z:" + path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> read_export_list() {
  std::vector<unsigned char> bytes = read_bytes(std::string(KIV_SOURCE_DIR) + "/src/api/exports.txt");
  std::vector<std::string> names;
  std::string line;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      names.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) names.push_back(line);
  return names;
}

// A named export as the export directory records it.
struct NamedExport {
  std::string name;
  std::uint32_t ordinal;
};

struct ExportDirectory {
  std::string dll_name;
  std::vector<NamedExport> named;     // in name-pointer-table order
  std::uint32_t unnamed_functions;    // non-empty address slots no name points at
};

// Bounds-checked little-endian reader over the file image.
class PeImage {
 public:
  explicit PeImage(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

  bool u16(std::uint64_t offset, std::uint32_t& out) const {
    if (offset + 2 > bytes_.size()) return false;
    out = bytes_[offset] | (bytes_[offset + 1] << 8);
    return true;
  }
  bool u32(std::uint64_t offset, std::uint32_t& out) const {
    if (offset + 4 > bytes_.size()) return false;
    out = static_cast<std::uint32_t>(bytes_[offset]) | (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8) |
          (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16) |
          (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
    return true;
  }
  bool c_string(std::uint64_t offset, std::string& out) const {
    out.clear();
    for (std::uint64_t i = offset; i < bytes_.size(); ++i) {
      if (bytes_[i] == 0) return true;
      out.push_back(static_cast<char>(bytes_[i]));
    }
    return false;
  }

  // Reads the headers; false when the file is not a PE image this test understands.
  bool parse_headers() {
    std::uint32_t signature = 0, pe = 0, magic = 0;
    if (!u16(0, signature) || signature != 0x5A4D) return false;  // "MZ"
    if (!u32(0x3C, pe) || !u32(pe, signature) || signature != 0x00004550) return false;  // "PE\0\0"
    std::uint64_t coff = pe + 4;
    std::uint32_t optional_size = 0;
    if (!u16(coff + 2, sections_) || !u16(coff + 16, optional_size)) return false;
    std::uint64_t optional = coff + 20;
    if (!u16(optional, magic)) return false;
    // The data directories follow the fixed part of the optional header, whose
    // size differs between PE32 and PE32+.
    std::uint64_t directories = 0;
    if (magic == 0x10B) {
      directories = optional + 96;
    } else if (magic == 0x20B) {
      directories = optional + 112;
    } else {
      return false;
    }
    std::uint32_t directory_count = 0;
    if (!u32(directories - 4, directory_count) || directory_count < 1) return false;
    if (!u32(directories, export_rva_) || !u32(directories + 4, export_size_)) return false;
    section_table_ = optional + optional_size;
    return true;
  }

  // File offset of a relative virtual address, through the section table.
  std::optional<std::uint64_t> file_offset(std::uint32_t rva) const {
    for (std::uint32_t i = 0; i < sections_; ++i) {
      std::uint64_t header = section_table_ + 40ull * i;
      std::uint32_t virtual_size = 0, virtual_address = 0, raw_size = 0, raw_pointer = 0;
      if (!u32(header + 8, virtual_size) || !u32(header + 12, virtual_address) || !u32(header + 16, raw_size) ||
          !u32(header + 20, raw_pointer))
        return std::nullopt;
      std::uint32_t extent = std::max(virtual_size, raw_size);
      if (rva >= virtual_address && rva - virtual_address < extent) {
        std::uint32_t delta = rva - virtual_address;
        if (delta >= raw_size) return std::nullopt;  // not backed by file data
        return static_cast<std::uint64_t>(raw_pointer) + delta;
      }
    }
    return std::nullopt;
  }

  std::uint32_t export_rva() const { return export_rva_; }

 private:
  const std::vector<unsigned char>& bytes_;
  std::uint32_t sections_ = 0;
  std::uint64_t section_table_ = 0;
  std::uint32_t export_rva_ = 0;
  std::uint32_t export_size_ = 0;
};

// Parses the export directory; reports the first structural fault through gtest.
std::optional<ExportDirectory> read_export_directory(const std::vector<unsigned char>& bytes) {
  PeImage image(bytes);
  if (!image.parse_headers()) {
    ADD_FAILURE() << "not a PE image";
    return std::nullopt;
  }
  if (image.export_rva() == 0) {
    ADD_FAILURE() << "no export directory";
    return std::nullopt;
  }
  auto dir = image.file_offset(image.export_rva());
  if (!dir) {
    ADD_FAILURE() << "export directory outside the file";
    return std::nullopt;
  }
  std::uint32_t name_rva = 0, base = 0, function_count = 0, name_count = 0;
  std::uint32_t functions_rva = 0, names_rva = 0, ordinals_rva = 0;
  if (!image.u32(*dir + 12, name_rva) || !image.u32(*dir + 16, base) || !image.u32(*dir + 20, function_count) ||
      !image.u32(*dir + 24, name_count) || !image.u32(*dir + 28, functions_rva) ||
      !image.u32(*dir + 32, names_rva) || !image.u32(*dir + 36, ordinals_rva)) {
    ADD_FAILURE() << "truncated export directory";
    return std::nullopt;
  }

  ExportDirectory result;
  auto dll_name_at = image.file_offset(name_rva);
  if (!dll_name_at || !image.c_string(*dll_name_at, result.dll_name)) {
    ADD_FAILURE() << "unreadable library name";
    return std::nullopt;
  }
  auto functions = image.file_offset(functions_rva);
  auto names = image.file_offset(names_rva);
  auto ordinals = image.file_offset(ordinals_rva);
  if (!functions || (name_count > 0 && (!names || !ordinals))) {
    ADD_FAILURE() << "export tables outside the file";
    return std::nullopt;
  }

  std::vector<bool> has_name(function_count, false);
  for (std::uint32_t i = 0; i < name_count; ++i) {
    std::uint32_t name_pointer = 0, index = 0;
    if (!image.u32(*names + 4ull * i, name_pointer) || !image.u16(*ordinals + 2ull * i, index)) {
      ADD_FAILURE() << "truncated name table at " << i;
      return std::nullopt;
    }
    if (index >= function_count) {
      ADD_FAILURE() << "name " << i << " points past the address table";
      return std::nullopt;
    }
    has_name[index] = true;
    NamedExport entry{{}, base + index};
    auto at = image.file_offset(name_pointer);
    if (!at || !image.c_string(*at, entry.name)) {
      ADD_FAILURE() << "unreadable export name " << i;
      return std::nullopt;
    }
    result.named.push_back(std::move(entry));
  }

  result.unnamed_functions = 0;
  for (std::uint32_t i = 0; i < function_count; ++i) {
    std::uint32_t address = 0;
    if (!image.u32(*functions + 4ull * i, address)) {
      ADD_FAILURE() << "truncated address table";
      return std::nullopt;
    }
    if (address != 0 && !has_name[i]) ++result.unnamed_functions;
  }
  return result;
}

TEST(ExportList, HoldsEveryNameOnceInByteOrder) {
  std::vector<std::string> names = read_export_list();
  ASSERT_EQ(names.size(), kExportCount);
  EXPECT_EQ(names.front(), "_UI_Accordion");
  EXPECT_EQ(names.back(), "_UI_WindowShowModal");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    EXPECT_EQ(name.rfind("_UI_", 0), 0u) << "line " << i + 1 << ": " << name;
    EXPECT_TRUE(std::all_of(name.begin(), name.end(),
                            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
        << "line " << i + 1 << ": " << name;
    // Strictly ascending byte order also rules out duplicates.
    if (i > 0) {
      EXPECT_LT(names[i - 1], name) << "line " << i + 1;
    }
  }
}

TEST(ExportTable, NamesAndOrdinalsMatchTheList) {
  std::vector<unsigned char> dll = read_bytes("KIV.dll");
  ASSERT_FALSE(dll.empty()) << "KIV.dll not found in the working directory";
  std::vector<std::string> list = read_export_list();
  ASSERT_EQ(list.size(), kExportCount);
  std::map<std::string, std::uint32_t> ordinal_of;
  for (std::size_t i = 0; i < list.size(); ++i) ordinal_of[list[i]] = static_cast<std::uint32_t>(i + 1);

  std::optional<ExportDirectory> exports = read_export_directory(dll);
  ASSERT_TRUE(exports.has_value());
  EXPECT_EQ(exports->dll_name, "KIV.dll");
  // Scripts call by name: an export reachable only by ordinal is unusable.
  EXPECT_EQ(exports->unnamed_functions, 0u);
  ASSERT_FALSE(exports->named.empty());

  std::set<std::uint32_t> seen_ordinals;
  for (std::size_t i = 0; i < exports->named.size(); ++i) {
    const NamedExport& entry = exports->named[i];
    SCOPED_TRACE(entry.name);
    // A stdcall name left decorated ("_UI_X@8") or prefixed cannot be found by its plain name.
    EXPECT_EQ(entry.name.find('@'), std::string::npos);
    EXPECT_EQ(entry.name.rfind("_UI_", 0), 0u);
    auto listed = ordinal_of.find(entry.name);
    if (listed == ordinal_of.end()) {
      ADD_FAILURE() << "exported but not on the list";
      continue;
    }
    EXPECT_EQ(entry.ordinal, listed->second);
    EXPECT_TRUE(seen_ordinals.insert(entry.ordinal).second) << "ordinal exported twice";
    // The loader looks names up by binary search over this table.
    if (i > 0) {
      EXPECT_LT(exports->named[i - 1].name, entry.name);
    }
  }

  // The one export the library has always had, so the table is known to have been read.
  auto last_error = std::find_if(exports->named.begin(), exports->named.end(),
                                 [](const NamedExport& e) { return e.name == "_UI_GetLastError"; });
  ASSERT_NE(last_error, exports->named.end());
  EXPECT_EQ(last_error->ordinal, ordinal_of["_UI_GetLastError"]);
}

}  // namespace
