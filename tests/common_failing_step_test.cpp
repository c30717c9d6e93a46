// The table of failing steps: its addresses are fixed for good, since
// sysops quote them and the manual lists them, and the manual lists every
// row of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/failing_step.h"

namespace kordu::common {
namespace {

using runtime::ReportLine;

// As a report shows it after " at address ".
std::string addressOf(const StepRow& row) {
  // Four digits, a colon, four digits and the closing NUL: 2100:0018 needs exactly these ten
  // bytes.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", row.position.location.segment,
                row.position.location.offset);
  return text;
}

// One row as a failure report and the manual must show it. The address is kept as text, so the
// comparison also covers the upper-case digits and the leading zeros that addressOf writes.
struct ExpectedRow {
  Step step;
  std::string mode;
  ReportLine line;
  std::string address;
};

// Written out, not taken from the table: a changed address must fail here.
const ExpectedRow kExpectedRows[] = {
    {Step::chooseMode, "both", ReportLine::none, "1000:0010"},
    {Step::scanReadConfiguration, "scan", ReportLine::none, "2100:0010"},
    {Step::scanLockFolder, "scan", ReportLine::none, "2100:0018"},
    {Step::scanClearScreen, "scan", ReportLine::none, "2100:0020"},
    {Step::scanCheckFolderName, "scan", ReportLine::none, "2100:0030"},
    {Step::scanDeleteOldListing, "scan", ReportLine::none, "2100:0038"},
    {Step::scanBuildListingCommand, "scan", ReportLine::none, "2100:0040"},
    {Step::scanRunListingCommand, "scan", ReportLine::none, "2100:0050"},
    {Step::scanShowScreen, "scan", ReportLine::none, "2100:0060"},
    {Step::scanOpenListing, "scan", ReportLine::none, "2100:0070"},
    {Step::scanTestListingEnd, "scan", ReportLine::none, "2100:0080"},
    {Step::scanReadListingLine, "scan", ReportLine::none, "2100:0090"},
    {Step::scanCloseListing, "scan", ReportLine::none, "2100:00A0"},
    {Step::scanDeleteListing, "scan", ReportLine::none, "2100:00B0"},
    {Step::scanShowSummary, "scan", ReportLine::none, "2100:00C0"},
    {Step::scanResetColour, "scan", ReportLine::none, "2100:00D0"},
    {Step::entryFilterLine, "scan", ReportLine::none, "2300:0010"},
    {Step::entryCheckRequest, "scan", ReportLine::line55, "2300:0020"},
    {Step::entryDeleteProcessed, "scan", ReportLine::line55, "2300:0030"},
    {Step::entryMarkRequest, "scan", ReportLine::line55, "2300:0040"},
    {Step::recoveryShowError, "scan", ReportLine::line55, "2400:0010"},
    {Step::recoveryCloseMessage, "scan", ReportLine::line55, "2400:0020"},
    {Step::recoveryLeave, "scan", ReportLine::line55, "2400:0030"},
    {Step::cleanupReadConfiguration, "KILL", ReportLine::line55, "3100:0010"},
    {Step::cleanupLockFolder, "KILL", ReportLine::line55, "3100:0018"},
    {Step::cleanupShowScreen, "KILL", ReportLine::line55, "3100:0020"},
    {Step::cleanupOpenList, "KILL", ReportLine::line55, "3100:0030"},
    {Step::cleanupTestListEnd, "KILL", ReportLine::line55, "3100:0040"},
    {Step::cleanupReadListLine, "KILL", ReportLine::line58, "3100:0050"},
    {Step::cleanupShowKilling, "KILL", ReportLine::line58, "3100:0060"},
    {Step::cleanupDeleteMessage, "KILL", ReportLine::line58, "3100:0070"},
    {Step::cleanupShowKilled, "KILL", ReportLine::line58, "3100:0080"},
    {Step::cleanupShowTotal, "KILL", ReportLine::line58, "3100:0090"},
    {Step::cleanupCloseList, "KILL", ReportLine::line58, "3100:00A0"},
    {Step::cleanupDeleteList, "KILL", ReportLine::line58, "3100:00B0"},
    {Step::failureTestCode, "KILL", ReportLine::line89, "3200:0010"},
    {Step::failureShowError, "KILL", ReportLine::line89, "3200:0020"},
    {Step::failureShowRebuilding, "KILL", ReportLine::line89, "3200:0030"},
    {Step::failureCloseList, "KILL", ReportLine::line89, "3200:0040"},
    {Step::failureDeleteList, "KILL", ReportLine::line89, "3200:0050"},
};

TEST(FailingSteps, EveryRowKeepsItsModeLineAndAddress) {
  auto rows = failingSteps();
  // ASSERT, not EXPECT: the loop indexes kExpectedRows by the table's own length, and a longer
  // table would read past the end of the array.
  ASSERT_EQ(rows.size(), std::size(kExpectedRows));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ExpectedRow& expected = kExpectedRows[i];
    // Rows are compared by position, so a step put in the middle of the table fails from there on,
    // even when the old addresses are unchanged.
    SCOPED_TRACE(expected.address);
    EXPECT_EQ(rows[i].step, expected.step);
    EXPECT_EQ(rows[i].mode, expected.mode);
    EXPECT_EQ(rows[i].position.line, expected.line);
    EXPECT_EQ(addressOf(rows[i]), expected.address);
  }
}

TEST(FailingSteps, RowsComeInTheOrderOfStepsAndEachFindsItsOwn) {
  auto rows = failingSteps();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The steps must number from 0 without gaps, as the table is indexed by their value: the row
    // at index 0 belongs to the step whose value is 0.
    Step step = static_cast<Step>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].step, step);
    // Compares addresses, not contents: stepRow must hand out the very element that failingSteps
    // shows, so both have to refer to one table and neither may return a copy.
    EXPECT_EQ(&stepRow(step), &rows[i]);
  }
}

TEST(FailingSteps, NoTwoStepsShareAnAddressOrAName) {
  std::map<std::string, std::string> stepAt;
  std::set<std::string> names;
  for (const StepRow& row : failingSteps()) {
    // The mode is part of the key, so a scan step and a KILL step may have the same name; two
    // steps of one mode may not.
    std::string name = std::string(row.mode) + " " + std::string(row.name);
    // emplace leaves the first holder in place when the address is taken, and held then points to
    // it, so the message can name both steps.
    auto [held, added] = stepAt.emplace(addressOf(row), name);
    EXPECT_TRUE(added) << name << " has the address of " << held->second;
    EXPECT_TRUE(names.insert(name).second) << name << " names two steps";
  }
}

// The lines of the manual's section `heading`, up to the next section, with
// the roff escapes that the step names can hold turned back into text.
std::vector<std::string> manualSection(const std::filesystem::path& page,
                                       const std::string& heading) {
  // Font changes such as \fB and \fR, and the zero-width \&, leave no text behind; the other
  // escapes below stand for a character and are replaced by it.
  static const std::regex kEscapes(R"(\\f[BIRP]|\\&)");
  std::ifstream in(page);
  std::vector<std::string> lines;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    // Each .SH line decides anew whether the wanted section is open, with the heading bare or in
    // quotes. The heading line itself is kept, so an empty result means that the section, or the
    // page, was not found.
    if (line.starts_with(".SH"))
      inSection = line == ".SH " + heading || line == ".SH \"" + heading + "\"";
    if (!inSection) continue;
    line = std::regex_replace(line, kEscapes, "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(\\ )"), " ");
    // \e goes last because it yields a backslash. Done earlier, \e- would become \- and the next
    // step would turn that into a plain hyphen, losing the backslash.
    lines.push_back(std::regex_replace(line, std::regex(R"(\\e)"), "\\"));
  }
  return lines;
}

// Whether `word` stands in `line` between blanks, quotes or the line's ends.
bool holdsWord(std::string line, const std::string& word) {
  // The line is taken by value because it is changed here. With quotes turned into blanks and a
  // blank added at both ends, one search covers every place: "scan" is found in a quoted field or
  // at the end of the line, but not within "scanning". A tab does not count as a blank.
  std::replace(line.begin(), line.end(), '"', ' ');
  return (" " + line + " ").find(" " + word + " ") != std::string::npos;
}

// Checks both directions: every row of the table must be in the manual, and every address in the
// manual must belong to a row. The first alone would let a removed step stay in the manual.
TEST(FailingSteps, ManualListsEveryStepWithItsAddress) {
  std::vector<std::string> section = manualSection(
      std::filesystem::path(KORDU_SOURCE_DIR) / "docs" / "kordu.1", "FAILURE ADDRESSES");
  ASSERT_FALSE(section.empty()) << "docs/kordu.1 has no section FAILURE ADDRESSES";
  std::set<std::string> addresses;
  for (const StepRow& row : failingSteps()) {
    std::string address = addressOf(row);
    addresses.insert(address);
    bool listed = false;
    for (const std::string& line : section) {
      // Address, mode and name must stand in the same line; spread over several lines they would
      // not show which belongs to which. The name is searched as plain text, since it need not be
      // a single word.
      listed = listed || (holdsWord(line, address) && holdsWord(line, std::string(row.mode)) &&
                          line.find(row.name) != std::string::npos);
    }
    EXPECT_TRUE(listed) << "no line of the manual's table holds " << address << ", " << row.mode
                        << " and \"" << row.name << "\"";
  }
  static const std::regex kAddress("[0-9A-F]{4}:[0-9A-F]{4}");
  for (const std::string& line : section) {
    // The default-made iterator `end` marks the end of the matches, so a line with several
    // addresses has each of them checked and a line without one is skipped.
    for (std::sregex_iterator match(line.begin(), line.end(), kAddress), end; match != end;
         ++match) {
      EXPECT_TRUE(addresses.contains(match->str()))
          << "the manual lists " << match->str() << ", which no step has";
    }
  }
}

}  // namespace
}  // namespace kordu::common
