// Reading a CSV file (RFC 4180, UTF-8) into rows of fields, each row with the
// line it starts on.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct CsvRow {
  int line = 0;  // 1-based line the row starts on
  std::vector<std::string> fields;
};

// False with `problem` set ("line N: ...") when the file cannot be read or is
// not well-formed CSV.  A leading byte-order mark is skipped; blank lines are
// no rows.
bool ReadCsvFile(const std::string& path, std::vector<CsvRow>& rows, std::string& problem);

// The same for text already in memory.
bool ParseCsv(const std::string& text, std::vector<CsvRow>& rows, std::string& problem);

}  // namespace tools
