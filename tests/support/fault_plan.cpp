/*
 * Builds the list of faults that a test injects and answers which of them hits a given call.
 * Faults come in through the chained calls of FaultPlan or through parseFaults(), which splits a
 * text at ";" and makes the same calls for each piece. Names are upper-cased on the way in, and
 * faultFor() compares them exactly, so its caller must pass an upper-cased name. The order of
 * adding matters: atCall() changes the newest fault, and faultFor() returns the oldest that fits.
 */
#include "support/fault_plan.h"

#include <charconv>
#include <sstream>
#include <utility>

#include "runtime/base/text.h"

namespace kordu::testing {
namespace {

// Read in both directions: by name when parsing, by value in operationName(). An operation without
// a row cannot be parsed and prints as "?".
constexpr std::pair<std::string_view, HostOperation> kOperationNames[] = {
    {"open", HostOperation::open},
    {"create", HostOperation::create},
    {"read", HostOperation::read},
    {"write", HostOperation::write},
    {"seek", HostOperation::seek},
    {"size", HostOperation::size},
    {"truncate", HostOperation::truncate},
    {"close", HostOperation::close},
    {"findMatches", HostOperation::findMatches},
    {"remove", HostOperation::remove},
    {"resolve", HostOperation::resolve},
    {"currentDirectory", HostOperation::currentDirectory},
    {"freeSpace", HostOperation::freeSpace},
    {"lockFolder", HostOperation::lockFolder},
};

// The errno values that a fault may name.
constexpr std::pair<std::string_view, int> kErrnoNames[] = {
    {"EACCES", EACCES}, {"EAGAIN", EAGAIN}, {"EDQUOT", EDQUOT},   {"EFBIG", EFBIG},
    {"EIO", EIO},       {"EISDIR", EISDIR}, {"ELOOP", ELOOP},     {"ENOENT", ENOENT},
    {"ENOSPC", ENOSPC}, {"ENXIO", ENXIO},   {"ENOTDIR", ENOTDIR}, {"EROFS", EROFS},
};

// Taking the array by reference lets the compiler deduce its length, so one lookup serves both
// tables.
template <typename Value, std::size_t count>
std::optional<Value> valueNamed(const std::pair<std::string_view, Value> (&table)[count],
                                std::string_view name) {
  for (const auto& [known, value] : table) {
    if (known == name) return value;
  }
  return std::nullopt;
}

// The whole word must be a number: "31" passes, "31x" does not. The value is not checked against
// the known DOS errors.
std::optional<runtime::DosError> dosErrorNumbered(std::string_view text) {
  int value = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<runtime::DosError>(value);
}

// One "OPERATION NAME ERROR [ERRNO]" into `plan`; false when malformed.
bool addFault(FaultPlan& plan, std::string_view text) {
  std::istringstream words{std::string(text)};
  std::string operationName, fileName, error, errnoName;
  if (!(words >> operationName >> fileName >> error)) return false;
  std::optional<HostOperation> operation = valueNamed(kOperationNames, operationName);
  // Starts at 0, not nullopt, so that a missing ERRNO means none, while an unknown name turns it
  // into nullopt and refuses the fault.
  std::optional<int> hostErrno = 0;
  if (words >> errnoName) hostErrno = valueNamed(kErrnoNames, errnoName);
  if (!operation || !hostErrno) return false;
  // "write 1.msg full" reports ENOSPC, "write 1.msg full EDQUOT" reports EDQUOT. With another
  // operation "full" goes on to the number parser, which refuses it.
  if (error == "full" && *operation == HostOperation::write) {
    plan.fillDisk(fileName, *hostErrno != 0 ? *hostErrno : ENOSPC);
    return true;
  }
  std::optional<runtime::DosError> dosError = dosErrorNumbered(error);
  if (!dosError) return false;
  plan.fail(*operation, fileName, *dosError, *hostErrno);
  return true;
}

}  // namespace

std::string_view operationName(HostOperation operation) {
  for (const auto& [name, known] : kOperationNames) {
    if (known == operation) return name;
  }
  return "?";
}

FaultPlan& FaultPlan::fail(HostOperation operation, std::string_view fileName,
                           runtime::DosError error, int hostErrno) {
  faults_.push_back({.operation = operation,
                     .fileName = runtime::upperCase(fileName),
                     .error = error,
                     .shortWrite = false,
                     .hostErrno = hostErrno,
                     .roomBytes = std::nullopt});
  return *this;
}

FaultPlan& FaultPlan::fillDisk(std::string_view fileName, int hostErrno,
                               std::optional<std::uint64_t> roomBytes) {
  // The error stays none, since the fault shows as a short count with `hostErrno` beside it.
  faults_.push_back({.operation = HostOperation::write,
                     .fileName = runtime::upperCase(fileName),
                     .error = runtime::DosError::none,
                     .shortWrite = true,
                     .hostErrno = hostErrno,
                     .roomBytes = roomBytes});
  return *this;
}

FaultPlan& FaultPlan::runOutOfMemory(HostOperation operation, std::string_view fileName) {
  fail(operation, fileName, runtime::DosError::insufficientMemory, ENOMEM);
  // fail() has just appended the fault, so back() is the one to mark.
  faults_.back().outOfMemory = true;
  return *this;
}

FaultPlan& FaultPlan::atCall(int callNumber) {
  // Must directly follow the call that added the fault; on an empty plan it does nothing.
  if (!faults_.empty()) faults_.back().callNumber = callNumber;
  return *this;
}

const InjectedFault* FaultPlan::faultFor(HostOperation operation, std::string_view upperName,
                                         int callNumber) const {
  // A fault for every call hides later ones for the same operation and file, so those with
  // atCall() belong before it. The returned pointer leads into `faults_` and may dangle once
  // another fault is added.
  for (const InjectedFault& fault : faults_) {
    if (fault.operation == operation && fault.fileName == upperName &&
        (fault.callNumber == 0 || fault.callNumber == callNumber))
      return &fault;
  }
  return nullptr;
}

std::optional<FaultPlan> parseFaults(std::string_view text) {
  FaultPlan plan;
  // An empty text gives an empty plan, and one ";" at the very end is allowed, but an empty piece
  // in between, as in ";;", is malformed.
  while (!text.empty()) {
    std::size_t end = text.find(';');
    if (!addFault(plan, text.substr(0, end))) return std::nullopt;
    // The check for npos is needed: npos + 1 is 0, and the last piece would be parsed again
    // without end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return plan;
}

}  // namespace kordu::testing
