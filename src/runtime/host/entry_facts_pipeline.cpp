/*
 * Answers fstatat() questions in batches that circulate through a fixed ring of slots. ask() fills
 * the slot at submitted_, submit() hands it to the helpers, serve() answers it, and
 * receiveOldest() waits for the oldest batch and delivers it, which frees the slot. The receiver
 * runs only on the thread that calls ask() and finish(). The mutex guards the counters and flags
 * shared with the helpers, while a batch's contents belong to one thread at a time.
 */
#include "runtime/host/entry_facts_pipeline.h"

#include <fcntl.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace kordu::runtime {
namespace {

// One helper fewer than the cores, so that the thread reading the folder
// keeps one; none on a single core.
std::size_t helperCount(std::size_t wanted) {
  unsigned cores = std::thread::hardware_concurrency();
  // Zero means that the number of cores is unknown. Otherwise, with 2 wanted, 1 core gives 0
  // helpers, 2 cores give 1, and 3 or more give 2.
  if (cores == 0) return wanted;
  return std::min<std::size_t>(wanted, cores - 1);
}

}  // namespace

EntryFactsPipeline::EntryFactsPipeline(int folderHandle, Receiver receive)
    : folderHandle_(folderHandle), receive_(std::move(receive)) {}

EntryFactsPipeline::~EntryFactsPipeline() {
  stopHelpers();
}

void EntryFactsPipeline::ask(std::string_view name) {
  Batch& batch = filling();
  // The offset is taken before the name is added: "1.MSG" and "2.MSG" start at 0 and 6.
  batch.starts.push_back(static_cast<std::uint32_t>(batch.names.size()));
  batch.names.append(name);
  batch.names.push_back('\0');
  if (batch.starts.size() == kBatchNames) submit();
}

void EntryFactsPipeline::finish() {
  Batch& last = filling();
  if (!last.starts.empty()) {
    if (helpers_.empty()) {
      answer(last);
      deliver(last);
    } else {
      submit();
    }
  }
  while (received_ < submitted_)
    receiveOldest();
  stopHelpers();
}

void EntryFactsPipeline::submit() {
  if (helpers_.empty() && !helpersRefused_) startHelpers();
  // submitted_ does not move on this path, so the same slot is emptied and filled again.
  if (helpers_.empty()) {
    answer(filling());
    deliver(filling());
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Reset before the count rises, or a reused slot would still show the answer of its earlier
    // batch.
    filling().answered = false;
    ++submitted_;
  }
  workReady_.notify_one();
  // With 4 handed out and none received, filling() is slot 0 again, so the oldest batch must be
  // delivered before another name is added.
  if (submitted_ - received_ == kBatchesInFlight) receiveOldest();
}

void EntryFactsPipeline::startHelpers() {
  try {
    for (std::size_t i = helperCount(kHelpers); i > 0; --i)
      helpers_.emplace_back([this] { serve(); });
  } catch (const std::system_error&) {
    // The helpers that did start serve all the same.
  }
  helpersRefused_ = helpers_.empty();
}

void EntryFactsPipeline::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [this] { return stopping_ || taken_ < submitted_; });
    // Reached with nothing left to take only when stopping, so batches already handed out are
    // still answered first.
    if (taken_ == submitted_) return;
    Batch& batch = batches_[taken_++ % kBatchesInFlight];
    // The host calls run unlocked, so that helpers work side by side and the caller can submit.
    lock.unlock();
    answer(batch);
    lock.lock();
    batch.answered = true;
    answerReady_.notify_one();
  }
}

void EntryFactsPipeline::answer(Batch& batch) const {
  std::size_t count = batch.starts.size();
  batch.facts.resize(count);
  batch.known.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = batch.names.data() + batch.starts[i];
    batch.known[i] = ::fstatat(folderHandle_, name, &batch.facts[i], 0) == 0;
  }
}

void EntryFactsPipeline::receiveOldest() {
  Batch& batch = batches_[received_ % kBatchesInFlight];
  {
    std::unique_lock lock(mutex_);
    answerReady_.wait(lock, [&batch] { return batch.answered; });
  }
  deliver(batch);
  // Counted after the delivery, since the slot is in use until then.
  ++received_;
}

void EntryFactsPipeline::deliver(Batch& batch) {
  for (std::size_t i = 0; i < batch.starts.size(); ++i) {
    std::string_view name(batch.names.data() + batch.starts[i]);
    receive_(name, batch.known[i] ? &batch.facts[i] : nullptr);
  }
  batch.names.clear();
  batch.starts.clear();
}

void EntryFactsPipeline::stopHelpers() {
  {
    // Set under the mutex, so that a helper between its check and its wait cannot miss the
    // wake-up.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  for (std::thread& helper : helpers_)
    helper.join();
  helpers_.clear();
}

}  // namespace kordu::runtime
