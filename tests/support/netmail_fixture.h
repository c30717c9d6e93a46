// A run folder for end-to-end tests of kordu: "kordu.cfg" naming a message
// folder "netmail" beside it, messages built from specs, and the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/message_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kordu::testing {

class NetmailTest : public TempDirTest {
 protected:
  void SetUp() override;

  std::filesystem::path netmail() const { return dir / "netmail"; }
  void addMessage(const std::string& name, const MessageFields& fields = {});
  std::string message(const std::string& name) const { return readFile(netmail() / name); }
  bool exists(const std::string& name) const;
  // Runs kordu in the run folder with output redirected.
  ProgramResult runKordu(const std::vector<std::string>& arguments = {});
  // As runKordu(), with COMSPEC naming `comspec`, or unset for none.
  ProgramResult runWithComspec(std::optional<std::string> comspec,
                               const std::vector<std::string>& arguments = {});
  // An interpreter of the test's own: a shell script `name` in the run
  // folder that runs `body`. Returns its host path.
  std::string interpreterScript(const std::string& name, const std::string& body) const;
  // The screen lines of a redirected run, without their CR LF.
  static std::vector<std::string> linesOf(const std::string& output);
  // Line `index` (from 0) and the last line of linesOf(output); a line that
  // is not there is a text saying so, which fails a comparison rather than
  // the test program.
  static std::string lineAt(const std::string& output, std::size_t index);
  static std::string lastLineOf(const std::string& output);
};

// "1.msg\r\n" to "`count`.msg\r\n" in the order that a listing names them,
// by name: the processed list once a scan has marked requests 1 to `count`.
std::string processedListOf(int count);

// The lines a scan shows for one request.
std::string blankLine();
std::string fromLine(const std::string& from);

}  // namespace kordu::testing
