// The facts (fstatat) of many entries of one folder, asked of the host on a
// few helper threads while the caller goes on reading the folder.
//
// A listing needs the type, size and time of every entry it shows: one
// system call per entry, which in a folder of 100,000 messages is most of
// what the listing costs. The questions do not depend on each other, so the
// names go out in batches to the helpers, and the answers come back to the
// caller's thread batch by batch in the order the names were given: what the
// caller builds from them is the same as if it had asked each in turn. A
// folder of fewer names than a batch never starts a thread, and at most
// kBatchesInFlight batches are under way at any time, so memory does not grow
// with the folder. When no thread can be started, the caller's thread asks
// every question itself.
#pragma once

#include <sys/stat.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kordu::runtime {

class EntryFactsPipeline {
 public:
  static constexpr std::size_t kBatchNames = 256;
  static constexpr std::size_t kBatchesInFlight = 4;
  static constexpr std::size_t kHelpers = 2;

  // Receives the facts of one name, or nullptr when the host could not tell
  // them (the entry went away, say): fstatat() semantics, links followed.
  using Receiver = std::function<void(std::string_view name, const struct stat* facts)>;

  // The names are looked up in the folder `folderHandle` is a descriptor of;
  // it stays open until finish() returns.
  EntryFactsPipeline(int folderHandle, Receiver receive);
  EntryFactsPipeline(const EntryFactsPipeline&) = delete;
  EntryFactsPipeline& operator=(const EntryFactsPipeline&) = delete;
  // Ends the helpers; answers not yet received are dropped.
  ~EntryFactsPipeline();

  // Asks for the facts of `name`. The receiver may be called from here, with
  // the answers to names asked earlier.
  void ask(std::string_view name);

  // Hands every answer not yet received to the receiver, then ends the
  // helpers. Nothing may be asked afterwards.
  void finish();

 private:
  struct Batch {
    std::string names;                  // each ended by a zero byte
    std::vector<std::uint32_t> starts;  // of each name in `names`
    std::vector<struct stat> facts;
    std::vector<bool> known;
    bool answered = false;  // under mutex_ once handed out
  };
  void submit();
  void startHelpers();
  void serve();
  void answer(Batch& batch) const;
  void receiveOldest();
  void deliver(Batch& batch);
  void stopHelpers();
  Batch& filling() { return batches_[submitted_ % kBatchesInFlight]; }

  int folderHandle_;
  Receiver receive_;
  std::array<Batch, kBatchesInFlight> batches_;
  std::vector<std::thread> helpers_;
  bool helpersRefused_ = false;
  // Batches count from the first: submitted_ handed out, taken_ of them
  // taken by a helper, received_ of them given to the receiver.
  std::size_t submitted_ = 0;
  std::size_t taken_ = 0;
  std::size_t received_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable answerReady_;
};

}  // namespace kordu::runtime
