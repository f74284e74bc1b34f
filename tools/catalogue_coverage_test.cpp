// The shipped catalogue source against its own rules: every award year of
// every award category has its winner, each film's award years fit its own
// year (or are listed in the catalogue's README), every person has one
// spelling, and the README's counts are the source's.  Each check is shown
// to find its fault on a small source first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "records/catalogue_records.h"
#include "tools/catalog_source.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

const fs::path kCatalogueDir = fs::path(QORV_SOURCE_DIR) / "catalogue";
constexpr int kLastAwardYear = 1999;

// The award years each category must cover, and the years it may hold at all
// (the foreign-language film award was honorary from 1947 until it became a
// competitive award in 1956; the honorary ones may be listed but need not be).
struct CategoryYears {
  uint8_t bit;
  int first_required;
  int first_allowed;
};
const CategoryYears kCategories[] = {
    {records::kBestPicture, 1930, 1930},      {records::kBestActor, 1930, 1930},
    {records::kBestActress, 1930, 1930},      {records::kBestDirector, 1930, 1930},
    {records::kSupportingActor, 1936, 1936},  {records::kSupportingActress, 1936, 1936},
    {records::kForeignFilm, 1956, 1947},
};

// The only award years with two winners in one category.
const std::set<std::pair<uint8_t, int>> kTies = {
    {records::kBestActor, 1932},    // Wallace Beery and Fredric March
    {records::kBestActress, 1968},  // Katharine Hepburn and Barbra Streisand
};

bool Named(uint8_t bit) { return bit != records::kBestPicture && bit != records::kForeignFilm; }

// A film whose award year lies outside its own year to two years later, as
// the README lists it: "- TITLE (film year): award year YEAR".
struct YearException {
  std::string title;
  int film_year = 0;
  int award_year = 0;
};

const char* const kExceptionHeading = "### Award years outside the rule";

// The exceptions listed under the heading, up to the next heading; a list
// item of another form is a problem.
std::vector<YearException> ReadmeExceptions(const std::string& readme, std::vector<std::string>& problems) {
  std::vector<YearException> exceptions;
  std::istringstream in(readme);
  std::string line;
  bool inside = false, found = false;
  const std::regex item(R"(^- (.+) \((\d{4})\): award year (\d{4})$)");
  while (std::getline(in, line)) {
    if (line.rfind('#', 0) == 0) {
      inside = line == kExceptionHeading;
      found = found || inside;
      continue;
    }
    if (!inside || line.rfind("- ", 0) != 0) continue;
    std::smatch m;
    if (!std::regex_match(line, m, item)) {
      problems.push_back("README: exception not of the form \"- TITLE (YEAR): award year YEAR\": " + line);
      continue;
    }
    exceptions.push_back({m[1], std::stoi(m[2]), std::stoi(m[3])});
  }
  if (!found) problems.push_back(std::string("README: no \"") + kExceptionHeading + "\" section");
  return exceptions;
}

int FilmYear(const TitleSource& title) { return title.year == 0 ? 0 : 1900 + title.year; }

// Coverage of the award years and the consistency of the award rows.
// A person as an award row writes them: "First Last", or the last name alone.
std::string Spoken(const ArtistName& name) { return name.first.empty() ? name.last : name.first + " " + name.last; }

// The winners an award row names: one, or several joined by " and ".
std::vector<std::string> Winners(const std::string& name) {
  std::vector<std::string> winners;
  size_t start = 0;
  for (size_t at; (at = name.find(" and ", start)) != std::string::npos; start = at + 5) {
    winners.push_back(name.substr(start, at - start));
  }
  winners.push_back(name.substr(start));
  return winners;
}

std::vector<std::string> AwardProblems(const CatalogSource& source, const std::vector<YearException>& exceptions) {
  std::vector<std::string> problems;
  std::map<uint16_t, const TitleSource*> titles;
  for (const TitleSource& t : source.titles) titles[t.id] = &t;

  std::set<std::tuple<std::string, int, int>> excepted;
  std::set<std::tuple<std::string, int, int>> used;
  for (const YearException& e : exceptions) excepted.insert({e.title, e.film_year, e.award_year});

  std::map<std::pair<uint8_t, int>, int> winners;  // (award, award year) -> rows
  for (const AwardSource& a : source.awards) {
    const std::string where = "awards.csv:" + std::to_string(a.line) + ": ";
    const std::string award = AwardName(a.award_bit);
    ++winners[{a.award_bit, a.year}];
    if (Named(a.award_bit) == a.name.empty()) {
      problems.push_back(where + award + (a.name.empty() ? " without the winner's name" : " with a name"));
    }
    const auto title = titles.find(a.id);
    if (title == titles.end()) {
      problems.push_back(where + "no film has the id " + std::to_string(a.id));
      continue;
    }
    const TitleSource& t = *title->second;
    if (Named(a.award_bit)) {
      const std::vector<ArtistName>& people = a.award_bit == records::kBestDirector ? t.directors : t.actors;
      for (const std::string& winner : Winners(a.name)) {
        if (std::none_of(people.begin(), people.end(), [&](const ArtistName& p) { return Spoken(p) == winner; })) {
          problems.push_back(where + winner + " is not among the " +
                             (a.award_bit == records::kBestDirector ? "directors" : "actors") + " of " + t.title);
        }
      }
    }
    const int film_year = FilmYear(t);
    const std::tuple<std::string, int, int> key{t.title, film_year, a.year};
    if (film_year == 0) {
      problems.push_back(where + t.title + " has no year");
    } else if (a.year < film_year || a.year > film_year + 2) {
      if (excepted.count(key) == 0) {
        problems.push_back(where + t.title + " (" + std::to_string(film_year) + "): award year " +
                           std::to_string(a.year) + " is not the film's year or up to two years later, and the " +
                           "README does not list it");
      }
      used.insert(key);
    }
  }
  for (const YearException& e : exceptions) {
    if (used.count({e.title, e.film_year, e.award_year}) == 0) {
      problems.push_back("README: exception " + e.title + " (" + std::to_string(e.film_year) +
                         "): award year " + std::to_string(e.award_year) + " matches no award outside the rule");
    }
  }

  for (const CategoryYears& c : kCategories) {
    const std::string award = AwardName(c.bit);
    for (int year = c.first_required; year <= kLastAwardYear; ++year) {
      const auto found = winners.find({c.bit, year});
      const int rows = found == winners.end() ? 0 : found->second;
      const int expected = kTies.count({c.bit, year}) ? 2 : 1;
      if (rows != expected) {
        problems.push_back(award + " " + std::to_string(year) + ": " + std::to_string(rows) + " winners, " +
                           std::to_string(expected) + " expected");
      }
    }
    for (const auto& [key, rows] : winners) {
      if (key.first != c.bit) continue;
      if (key.second < c.first_allowed || key.second > kLastAwardYear) {
        problems.push_back(award + " " + std::to_string(key.second) + ": outside the award's years " +
                           std::to_string(c.first_allowed) + ".." + std::to_string(kLastAwardYear));
      } else if (key.second < c.first_required && rows != 1) {
        problems.push_back(award + " " + std::to_string(key.second) + ": " + std::to_string(rows) + " winners");
      }
    }
  }
  return problems;
}

// A code page 437 letter without its accent, lower case ("" for anything
// that is not a letter or digit).
std::string FoldedChar(unsigned char c) {
  if (std::isalnum(c)) return std::string(1, static_cast<char>(std::tolower(c)));
  static const std::map<unsigned char, const char*> kAccented = {
      {0x80, "c"}, {0x81, "u"}, {0x82, "e"},  {0x83, "a"},  {0x84, "a"}, {0x85, "a"}, {0x86, "a"}, {0x87, "c"},
      {0x88, "e"}, {0x89, "e"}, {0x8A, "e"},  {0x8B, "i"},  {0x8C, "i"}, {0x8D, "i"}, {0x8E, "a"}, {0x8F, "a"},
      {0x90, "e"}, {0x91, "ae"}, {0x92, "ae"}, {0x93, "o"}, {0x94, "o"}, {0x95, "o"}, {0x96, "u"}, {0x97, "u"},
      {0x98, "y"}, {0x99, "o"}, {0x9A, "u"},  {0xA0, "a"},  {0xA1, "i"}, {0xA2, "o"}, {0xA3, "u"}, {0xA4, "n"},
      {0xA5, "n"}, {0xE1, "ss"},
  };
  const auto found = kAccented.find(c);
  return found == kAccented.end() ? "" : found->second;
}

std::string Folded(const std::string& text) {
  std::string out;
  for (const char c : text) out += FoldedChar(static_cast<unsigned char>(c));
  return out;
}

// What is left of a name when case, accents, punctuation, spacing and
// initials in the first name no longer count.
std::string SpellingKey(const ArtistName& name) {
  std::string first;
  std::string word;
  for (size_t i = 0; i <= name.first.size(); ++i) {
    const char c = i < name.first.size() ? name.first[i] : ' ';
    if (c == ' ' || c == '.') {
      const std::string folded = Folded(word);
      if (folded.size() > 1) first += folded;  // a single letter is an initial
      word.clear();
    } else {
      word += c;
    }
  }
  return Folded(name.last) + "|" + first;
}

std::string Written(const ArtistName& name) { return name.first.empty() ? name.last : name.last + ", " + name.first; }

// Spellings that differ only in what SpellingKey leaves out.
std::vector<std::string> SpellingProblems(const CatalogSource& source) {
  std::map<std::string, std::set<std::string>> spellings;
  for (const TitleSource& t : source.titles) {
    for (const auto* names : {&t.directors, &t.actors}) {
      for (const ArtistName& name : *names) spellings[SpellingKey(name)].insert(Written(name));
    }
  }
  std::vector<std::string> problems;
  for (const auto& [key, written] : spellings) {
    if (written.size() < 2) continue;
    std::string text = "one person, several spellings:";
    for (const std::string& w : written) text += " \"" + w + "\"";
    problems.push_back(text);
  }
  return problems;
}

std::string Load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A source of the given award rows, with one film per id 1..9.
CatalogSource SmallSource(const std::string& awards) {
  std::string titles = "id,title,year,mpaa,critics,category,runtime,directors,actors\n";
  for (int id = 1; id <= 9; ++id) {
    titles += std::to_string(id) + ",FILM " + std::to_string(id) + ",195" + std::to_string(id) +
              ",NR,***,DRAMA,90,\"Maker, Ann\",\"Player, Bob\"\n";
  }
  CatalogSource source;
  SourceError error;
  EXPECT_TRUE(ParseCatalogSource(titles, "id,year,award,name\n" + awards, source, error)) << error.Text();
  return source;
}

bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

TEST(CatalogueCoverageTest, ChecksFindTheirFaults) {
  struct Case {
    std::string awards;
    std::string problem;  // a text one of the problems contains
  };
  const std::vector<Case> cases = {
      {"1,1951,Best Picture,\n", "Best Picture 1930: 0 winners, 1 expected"},
      {"1,1951,Best Picture,\n2,1951,Best Picture,\n", "Best Picture 1951: 2 winners, 1 expected"},
      {"1,1951,Best Actor,\n", "awards.csv:2: Best Actor without the winner's name"},
      {"1,1951,Foreign Film,Someone\n", "awards.csv:2: Foreign Film with a name"},
      {"1,1948,Best Picture,\n", "FILM 1 (1951): award year 1948 is not the film's year"},
      {"1,1954,Best Picture,\n", "FILM 1 (1951): award year 1954 is not the film's year"},
      {"1,1935,Supporting Actor,Bob Player\n", "Supporting Actor 1935: outside the award's years 1936..1999"},
      {"1,1946,Foreign Film,\n", "Foreign Film 1946: outside the award's years 1947..1999"},
      {"1,2000,Best Director,Ann Maker\n", "Best Director 2000: outside the award's years 1930..1999"},
      {"1,1951,Foreign Film,\n", "Foreign Film 1956: 0 winners, 1 expected"},
      {"1,1951,Best Actor,Ann Maker\n", "awards.csv:2: Ann Maker is not among the actors of FILM 1"},
      {"1,1951,Best Director,Ann Maker and Bob Player\n", "Bob Player is not among the directors of FILM 1"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> problems = AwardProblems(SmallSource(c.awards), {});
    EXPECT_TRUE(Mentions(problems, c.problem)) << c.awards << Joined(problems);
  }
  // Within the rule, and the honorary foreign-language awards before 1956: no
  // problem with these rows.
  const std::vector<std::string> fine =
      AwardProblems(SmallSource("1,1953,Best Picture,\n2,1952,Foreign Film,\n3,1953,Best Actress,Bob Player\n4,1954,Best Director,Ann Maker\n"), {});
  EXPECT_FALSE(Mentions(fine, "awards.csv")) << Joined(fine);
  EXPECT_FALSE(Mentions(fine, "Foreign Film 1952")) << Joined(fine);
  EXPECT_FALSE(Mentions(fine, "Best Picture 1953")) << Joined(fine);
  EXPECT_TRUE(Mentions(fine, "Best Actor 1932: 0 winners, 2 expected")) << Joined(fine);  // a tie
}

TEST(CatalogueCoverageTest, ReadmeExceptionsAllowExactlyTheirAwards) {
  std::vector<std::string> problems;
  const std::vector<YearException> listed = ReadmeExceptions(
      "# Catalogue\n- 1 not an exception\n### Award years outside the rule\n\nSome words.\n"
      "- FILM 1 (1951): award year 1955\n- FILM 2 (1952): award year 1952\n- FILM 3, late\n## Counts\n- 4 titles\n",
      problems);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].title, "FILM 1");
  EXPECT_EQ(listed[0].film_year, 1951);
  EXPECT_EQ(listed[0].award_year, 1955);
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "README: exception not of the form \"- TITLE (YEAR): award year YEAR\": - FILM 3, late"}));

  problems = AwardProblems(SmallSource("1,1955,Best Picture,\n2,1952,Best Actor,Bob Player\n"), listed);
  EXPECT_FALSE(Mentions(problems, "awards.csv")) << Joined(problems);
  // An exception that no award needs is a stale line of the README.
  EXPECT_TRUE(Mentions(problems, "README: exception FILM 2 (1952): award year 1952 matches no award")) << Joined(problems);

  problems.clear();
  ReadmeExceptions("# Catalogue\n", problems);
  EXPECT_EQ(problems.size(), 1u);
}

TEST(CatalogueCoverageTest, SpellingsThatDifferOnlyInFormAreFound) {
  struct Case {
    std::string names;
    bool one_person;
  };
  const std::vector<Case> cases = {
      {"de Havilland, Olivia;De Havilland, Olivia", true},
      {"Robinson, Edward G.;Robinson, Edward", true},
      {"Marshall, E.G.;Marshall, E. G.", true},
      {"Bunuel, Luis;Bu\xC3\xB1uel, Luis", true},
      {"Day-Lewis, Daniel;Day Lewis, Daniel", true},
      {"DeVito, Danny;De Vito, Danny", true},
      {"O'Brien, Pat;OBrien, Pat", true},
      {"Hill, George;Hill, George Roy", false},
      {"Fonda, Henry;Fonda, Jane", false},
      {"Ullmann, Liv;Ullman, Tracey", false},
  };
  for (const Case& c : cases) {
    const std::string titles = "id,title,year,mpaa,critics,category,runtime,directors,actors\n"
                               "1,FILM,1950,NR,***,DRAMA,90,\"Maker, Ann\",\"" + c.names + "\"\n";
    CatalogSource source;
    SourceError error;
    ASSERT_TRUE(ParseCatalogSource(titles, "", source, error)) << error.Text();
    EXPECT_EQ(SpellingProblems(source).size(), c.one_person ? 1u : 0u) << c.names;
  }
  // Directors and actors are one set of people.
  const std::string titles = "id,title,year,mpaa,critics,category,runtime,directors,actors\n"
                             "1,FILM,1950,NR,***,DRAMA,90,\"Welles, Orson\",\"welles, orson;Cotten, Joseph\"\n";
  CatalogSource source;
  SourceError error;
  ASSERT_TRUE(ParseCatalogSource(titles, "", source, error)) << error.Text();
  EXPECT_EQ(SpellingProblems(source),
            (std::vector<std::string>{"one person, several spellings: \"Welles, Orson\" \"welles, orson\""}));
}

class ShippedCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SourceError error;
    ASSERT_TRUE(ReadCatalogSource(kCatalogueDir.string(), source_, error)) << error.Text();
    readme_ = Load(kCatalogueDir / "README.md");
    ASSERT_FALSE(readme_.empty());
  }
  CatalogSource source_;
  std::string readme_;
};

TEST_F(ShippedCatalogueTest, EveryAwardYearHasItsWinnerAndFitsItsFilm) {
  std::vector<std::string> problems;
  const std::vector<YearException> exceptions = ReadmeExceptions(readme_, problems);
  const std::vector<std::string> award_problems = AwardProblems(source_, exceptions);
  problems.insert(problems.end(), award_problems.begin(), award_problems.end());
  EXPECT_EQ(Joined(problems), "");
}

TEST_F(ShippedCatalogueTest, EveryPersonHasOneSpelling) { EXPECT_EQ(Joined(SpellingProblems(source_)), ""); }

// The README's counts are those of the source.
TEST_F(ShippedCatalogueTest, ReadmeGivesTheCounts) {
  std::set<std::string> actors, directors;
  std::set<uint16_t> award_films;
  for (const TitleSource& t : source_.titles) {
    for (const ArtistName& a : t.actors) actors.insert(Written(a));
    for (const ArtistName& d : t.directors) directors.insert(Written(d));
  }
  for (const AwardSource& a : source_.awards) award_films.insert(a.id);
  const std::vector<std::pair<std::string, size_t>> counts = {
      {"titles", source_.titles.size()},
      {"distinct actors", actors.size()},
      {"distinct directors", directors.size()},
      {"award rows", source_.awards.size()},
      {"films with an award record", award_films.size()},
  };
  for (const auto& [what, count] : counts) {
    EXPECT_NE(readme_.find("- " + std::to_string(count) + " " + what), std::string::npos)
        << "the README's Counts should say \"- " << count << " " << what << "\"";
  }
}

}  // namespace
}  // namespace tools
