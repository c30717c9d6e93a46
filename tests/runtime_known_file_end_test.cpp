#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/host/known_file_end.h"

namespace kordu::runtime {
namespace {

// A file kept as a string beside its model, written and read as a run
// appends to it (at its end, at a 1Ah within its last bytes) and as other
// writes might (before the known bytes, past the end, longer than the tail).
class ModelledFile {
 public:
  // A file that holds `existing` before the model sees anything of it.
  explicit ModelledFile(std::string existing = {}) : file_(std::move(existing)) {}

  void write(std::uint64_t position, const std::string& bytes) {
    end_.noteWrite(position, bytes, file_.size());
    if (file_.size() < position + bytes.size()) file_.resize(position + bytes.size(), '\0');
    file_.replace(position, bytes.size(), bytes);
  }
  void read(std::uint64_t position, std::size_t count) {
    std::string bytes = file_.substr(std::min<std::size_t>(position, file_.size()), count);
    end_.noteRead(position, bytes, file_.size());
  }
  // Every read that the model answers gives the file's bytes.
  void expectAnswersMatch() const {
    for (std::uint64_t position = 0; position <= file_.size() + 1; ++position) {
      std::string into(200, '?');
      std::size_t count = 0;
      if (!end_.read(position, into, file_.size(), count)) continue;
      into.resize(count);
      ASSERT_EQ(into, file_.substr(position, 200)) << "at " << position << " of " << file_.size();
    }
  }
  bool answersTail() const {
    std::string into(KnownFileEnd::kTailBytes, '?');
    std::size_t count = 0;
    std::uint64_t start = file_.size() - std::min<std::size_t>(file_.size(), into.size());
    return end_.read(start, into, file_.size(), count);
  }
  std::size_t size() const { return file_.size(); }

 private:
  std::string file_;
  KnownFileEnd end_;
};

TEST(KnownFileEnd, AnAppendingRunKnowsItsTailAfterOneRead) {
  ModelledFile list(std::string(300, 'a') + "\x1A");
  EXPECT_FALSE(list.answersTail());
  list.read(0, 10);
  EXPECT_FALSE(list.answersTail()) << "a read from the start shows nothing of the end";
  list.read(list.size() - 128, 128);
  EXPECT_TRUE(list.answersTail());
  for (int name = 0; name < 40; ++name) {
    list.write(list.size() - (name == 0 ? 1 : 0), std::to_string(name) + ".msg\r\n");
    ASSERT_TRUE(list.answersTail()) << "after name " << name;
    list.expectAnswersMatch();
  }
}

TEST(KnownFileEnd, AnswersOnlyWhatItKnowsAfterAnyWrites) {
  std::mt19937 random(20);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    ModelledFile file(std::string(random() % 200, 'z'));
    for (int step = 0; step < 12; ++step) {
      std::uniform_int_distribution<std::size_t> length(0, 300);
      std::uniform_int_distribution<std::size_t> place(0, file.size() + 140);
      std::string bytes(length(random), static_cast<char>('a' + step));
      if (random() % 3 == 0) {
        file.read(place(random), length(random));
      } else {
        file.write(place(random), bytes);
      }
      file.expectAnswersMatch();
    }
  }
}

}  // namespace
}  // namespace kordu::runtime
