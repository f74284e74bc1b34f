// Helpers of the shell's tests: expected screen rows, and a scratch working
// directory with a tiny catalogue.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/screen.h"
#include "store/store.h"
#include "store/testing/temp_dir.h"

namespace shell::testing {

// An 80-column screen row (UTF-8, one code point a cell) with each text
// placed at its 1-based column, blanks elsewhere.
inline std::string ScreenLine(std::initializer_list<std::pair<int, std::string_view>> pieces) {
  std::vector<std::string> cells(80, " ");
  for (const auto& [column, text] : pieces) {
    size_t cell = static_cast<size_t>(column - 1);
    for (size_t i = 0; i < text.size() && cell < cells.size();) {
      size_t n = 1;
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      if (lead >= 0xF0) n = 4;
      else if (lead >= 0xE0) n = 3;
      else if (lead >= 0xC0) n = 2;
      cells[cell++] = std::string(text.substr(i, n));
      i += n;
    }
  }
  std::string row;
  for (const std::string& c : cells) row += c;
  return row;
}

inline std::string Repeat(std::string_view glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

// Runs the test in a fresh temporary directory (removed afterwards) holding
// the four catalogue stores as empty stores; the user store is not there.
class ScratchCatalogue {
 public:
  ScratchCatalogue() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
    store::StartStoreEngine(false, 15000, 0);
    ready_ = store::Status().success;
    const store::KeySpec key{10, true};
    for (const char* name : {"qorvactr", "qorvdir", "roriroru", "oscar"}) {
      ready_ = store::CreateStore(name, 64, 1, &key) && ready_;
    }
    ready_ = store::StopStoreEngine() && ready_;
  }
  ~ScratchCatalogue() { std::filesystem::current_path(previous_); }
  ScratchCatalogue(const ScratchCatalogue&) = delete;
  ScratchCatalogue& operator=(const ScratchCatalogue&) = delete;

  // Whether the stores were made.
  bool Ready() const { return ready_; }
  std::string File(const std::string& name) const { return dir_.File(name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
  void Remove(const std::string& name) const { std::filesystem::remove(File(name)); }
  // Byte 20 of a data file: set while the store has unsaved changes.
  int UpdateMarker(const std::string& store_name) const {
    const std::vector<uint8_t> bytes = store::testing::ReadWholeFile(File(store_name + ".DAT"));
    return bytes.size() > 20 ? bytes[20] : -1;
  }

 private:
  store::testing::TempDir dir_;
  std::filesystem::path previous_;
  bool ready_ = false;
};

}  // namespace shell::testing
