#include "tools/csv_reader.h"

#include <csv.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace tools {
namespace {

struct ParseState {
  std::vector<CsvRow>* rows = nullptr;
  CsvRow current;
  bool in_row = false;
  int line = 1;  // the line being fed to the parser
};

void OnField(void* data, size_t length, void* state_ptr) {
  auto* state = static_cast<ParseState*>(state_ptr);
  if (!state->in_row) {
    state->current.line = state->line;
    state->in_row = true;
  }
  state->current.fields.emplace_back(data != nullptr ? static_cast<const char*>(data) : "", length);
}

void OnRowEnd(int, void* state_ptr) {
  auto* state = static_cast<ParseState*>(state_ptr);
  if (!state->in_row) {  // a row ended before any field: nothing to keep
    state->current = CsvRow{};
    return;
  }
  state->rows->push_back(std::move(state->current));
  state->current = CsvRow{};
  state->in_row = false;
}

}  // namespace

bool ParseCsv(const std::string& text, std::vector<CsvRow>& rows, std::string& problem) {
  rows.clear();
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    problem = "cannot start the CSV parser";
    return false;
  }
  ParseState state;
  state.rows = &rows;
  size_t at = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
  bool ok = true;
  // Fed a line at a time so that every row knows the line it starts on.
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = (end == std::string::npos) ? text.size() : end + 1;
    if (csv_parse(&parser, text.data() + at, end - at, OnField, OnRowEnd, &state) != end - at) {
      ok = false;
      break;
    }
    at = end;
    if (text[end - 1] == '\n') ++state.line;
  }
  if (ok && csv_fini(&parser, OnField, OnRowEnd, &state) != 0) ok = false;
  if (!ok) problem = "line " + std::to_string(state.line) + ": " + csv_strerror(csv_error(&parser)) +
                     " (a quote out of place or not closed)";
  csv_free(&parser);
  return ok;
}

bool ReadCsvFile(const std::string& path, std::vector<CsvRow>& rows, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    problem = "read error";
    return false;
  }
  return ParseCsv(text, rows, problem);
}

}  // namespace tools
