/*
 * Checks how a command line is split into kind, pattern and output file, and how the text to run
 * is taken from the arguments after "/C". Both tests walk a table of inputs with their expected
 * results. Each case runs under a trace, so a failed expectation names its input and the later
 * cases still run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/command_line.h"

namespace kordu::command {
namespace {

// The pattern is empty for a bare "dir" as well as for the kinds unknown and nothing, so only the
// kind tells these apart.
struct ParseCase {
  const char* text;
  CommandKind kind;
  const char* pattern;
  const char* outputFile;  // nullptr: no redirection
};

// Blanks are dropped around the pattern and the output name but kept inside them, as in "C:\MY
// MAIL\*.msg". A second ">", a "|" or a "<" makes the whole line unknown, with no pattern and no
// output file.
TEST(CommandLine, SplitsCommandPatternAndRedirection) {
  const ParseCase cases[] = {
      {"dir C:\\FIDO\\NETMAIL\\*.msg>C:\\FIDO\\NETMAIL\\msg.txt", CommandKind::directory,
       "C:\\FIDO\\NETMAIL\\*.msg", "C:\\FIDO\\NETMAIL\\msg.txt"},
      {"dir *.msg > out.txt", CommandKind::directory, "*.msg", "out.txt"},
      {"dir *.msg>  out.txt  ", CommandKind::directory, "*.msg", "out.txt"},
      {"dir *.msg", CommandKind::directory, "*.msg", nullptr},
      {"   dir   *.msg   ", CommandKind::directory, "*.msg", nullptr},
      {"dir\t*.msg", CommandKind::directory, "*.msg", nullptr},
      {"dir C:\\MY  MAIL\\*.msg>C:\\MY  MAIL\\msg.txt", CommandKind::directory,
       "C:\\MY  MAIL\\*.msg", "C:\\MY  MAIL\\msg.txt"},
      {"dir /srv/fido/net mail/*.msg > /srv/fido/net mail/msg.txt", CommandKind::directory,
       "/srv/fido/net mail/*.msg", "/srv/fido/net mail/msg.txt"},
      {"DIR *.MSG", CommandKind::directory, "*.MSG", nullptr},
      {"Dir x", CommandKind::directory, "x", nullptr},
      {"dir", CommandKind::directory, "", nullptr},
      {"dir>list.txt", CommandKind::directory, "", "list.txt"},
      {"dir >", CommandKind::directory, "", ""},
      // "&" is an ordinary character of DOS names, so this is one pattern
      // (a folder that does not exist), never a second command.
      {"dir x & rm -rf /", CommandKind::directory, "x & rm -rf /", nullptr},
      {"del *.*", CommandKind::unknown, "", nullptr},
      {"dirx *.msg", CommandKind::unknown, "", nullptr},
      {"directory", CommandKind::unknown, "", nullptr},
      {"rm -rf /", CommandKind::unknown, "", nullptr},
      {"dir *.msg | sort", CommandKind::unknown, "", nullptr},
      {"dir < input", CommandKind::unknown, "", nullptr},
      {"dir *.msg >> old.txt", CommandKind::unknown, "", nullptr},
      {"dir a>b>c", CommandKind::unknown, "", nullptr},
      {"", CommandKind::nothing, "", nullptr},
      {"   ", CommandKind::nothing, "", nullptr},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    CommandLine command = parseCommandLine(c.text);
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.pattern, c.pattern);
    // Tells "dir >", whose output name is present but empty, from "dir", which has none.
    EXPECT_EQ(command.outputFile.has_value(), c.outputFile != nullptr);
    if (command.outputFile && c.outputFile) {
      EXPECT_EQ(*command.outputFile, c.outputFile);
    }
  }
}

struct ArgumentsCase {
  std::vector<std::string> arguments;
  const char* text;  // nullptr: not a "/C" start
};

// The switch may be in either case, follow blanks, or share its argument with the command, as in
// "/Cdir x". Separate arguments are joined with one blank, while blanks inside an argument stay. A
// lone "/C" gives an empty text; arguments without "/C" at the front give no text at all.
TEST(CommandLine, TakesTheTextAfterSlashC) {
  const ArgumentsCase cases[] = {
      {{"/C", "dir C:\\FIDO\\*.msg>C:\\FIDO\\msg.txt"}, "dir C:\\FIDO\\*.msg>C:\\FIDO\\msg.txt"},
      {{"/c", "dir", "*.msg"}, "dir *.msg"},
      {{"/C", "dir  two  blanks"}, "dir  two  blanks"},
      {{"/Cdir x"}, "dir x"},
      {{"  /C", "  dir"}, "dir"},
      {{"/C"}, ""},
      {{}, nullptr},
      {{"dir", "*.msg"}, nullptr},
      {{"/K", "dir"}, nullptr},
      {{"/"}, nullptr},
  };
  for (const ArgumentsCase& c : cases) {
    // The pointers must lead to writable characters, so they point into this copy, which is
    // complete before the first is taken and outlives the call.
    std::vector<std::string> texts = c.arguments;
    std::vector<char*> pointers;
    for (std::string& text : texts)
      pointers.push_back(text.data());
    SCOPED_TRACE(c.text ? c.text : "(none)");
    std::optional<runtime::Text> text = commandTextOf(pointers);
    EXPECT_EQ(text.has_value(), c.text != nullptr);
    if (text && c.text) {
      EXPECT_EQ(*text, c.text);
    }
  }
}

}  // namespace
}  // namespace kordu::command
