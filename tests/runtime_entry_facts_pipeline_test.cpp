#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/host/entry_facts_pipeline.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace kordu::runtime {
namespace {

struct Received {
  std::string name;
  bool known;
  off_t size;
};

class EntryFactsPipelineTest : public testing::TempDirTest {
 protected:
  // `count` names, every third one of a file that does not exist; the others
  // hold as many bytes as their number modulo 50, in a shuffled order.
  std::vector<std::string> namesAsked(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t number = 0; number < count; ++number) {
      std::string name = std::to_string(number) + ".msg";
      if (number % 3 != 0) testing::writeFile(dir / name, std::string(number % 50, 'x'));
      names.push_back(name);
    }
    std::mt19937 random(static_cast<unsigned>(count));
    std::shuffle(names.begin(), names.end(), random);
    return names;
  }
};

// The answers come back on the asking thread, each once, in the order the
// names were asked, across batches and with more batches than are under way
// at once; a name that is not there is answered without facts.
TEST_F(EntryFactsPipelineTest, AnswersEveryNameOnceInTheOrderAsked) {
  const std::size_t batch = EntryFactsPipeline::kBatchNames;
  const std::size_t many = batch * EntryFactsPipeline::kBatchesInFlight * 3 + 5;
  for (std::size_t count : {std::size_t{0}, std::size_t{1}, batch - 1, batch, batch + 1, many}) {
    SCOPED_TRACE(count);
    std::vector<std::string> asked = namesAsked(count);
    int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    std::vector<Received> received;
    bool elsewhere = false;
    std::thread::id asking = std::this_thread::get_id();
    EntryFactsPipeline pipeline(folder, [&](std::string_view name, const struct stat* facts) {
      elsewhere = elsewhere || std::this_thread::get_id() != asking;
      received.push_back({std::string(name), facts != nullptr, facts ? facts->st_size : -1});
    });
    for (const std::string& name : asked)
      pipeline.ask(name);
    pipeline.finish();
    ::close(folder);

    EXPECT_FALSE(elsewhere);
    ASSERT_EQ(received.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
      ASSERT_EQ(received[i].name, asked[i]) << i;
      std::size_t number = std::stoul(asked[i]);
      EXPECT_EQ(received[i].known, number % 3 != 0) << asked[i];
      if (received[i].known) {
        EXPECT_EQ(received[i].size, static_cast<off_t>(number % 50)) << asked[i];
      }
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove(entry.path());
  }
}

}  // namespace
}  // namespace kordu::runtime
