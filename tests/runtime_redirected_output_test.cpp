#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/screen/redirected_output.h"

namespace kordu::runtime {
namespace {

// Records every piece that the output hands on, as a write() would see it.
struct RecordedPieces {
  std::vector<std::string> pieces;

  RedirectedOutput::Sink sink() {
    return [this](std::string_view bytes) { pieces.emplace_back(bytes); };
  }
  std::string all() const {
    std::string joined;
    for (const std::string& piece : pieces)
      joined += piece;
    return joined;
  }
};

TEST(RedirectedOutputTest, LinesBecomeTheirBytesAndCrLf) {
  RecordedPieces recorded;
  RedirectedOutput output(recorded.sink());
  output.addLine(std::string("a\rb\nc\0d", 7));
  output.addLine("");
  output.flush();
  EXPECT_EQ(recorded.all(),
            "a\r\nb\r\nc"
            "d\r\n\r\n");
}

// A program ended between two pieces leaves what the pieces held: each one
// must end with a whole line, also when the buffer fills up.
TEST(RedirectedOutputTest, EveryPieceWrittenOutEndsWithAWholeLine) {
  RecordedPieces recorded;
  RedirectedOutput output(recorded.sink());
  std::string expected;
  for (int number = 1; number <= 2000; ++number) {
    std::string line = "Resetting the recieved bit in " + std::to_string(number) + ".msg";
    output.addLine(line);
    expected += line + "\r\n";
  }
  output.flush();
  ASSERT_GT(recorded.pieces.size(), 2u);
  for (const std::string& piece : recorded.pieces)
    EXPECT_TRUE(piece.ends_with("\r\n")) << "a piece of " << piece.size() << " bytes";
  EXPECT_EQ(recorded.all(), expected);
}

// Texts printed as one line come out as their joined text would, also where
// a byte that changes stands at a text's edge or the texts outgrow the buffer.
TEST(RedirectedOutputTest, TextsPrintedAsOneLineComeOutAsTheirJoinedText) {
  const std::string wide(RedirectedOutput::kBufferSize - 3, 'w');
  const std::vector<std::array<std::string, 3>> lines = {
      {"From : ", std::string("Sy\0sop", 6), "   To: AREAFIX"},
      {"a\r", "\nb", ""},
      {"", "", ""},
      {"\r", "\r\n", "\n"},
      {wide, "\r\n", "tail"},
      {"head", wide, wide},
  };
  RecordedPieces joinedFirst;
  RecordedPieces asTexts;
  RedirectedOutput joined(joinedFirst.sink());
  RedirectedOutput texts(asTexts.sink());
  for (const std::array<std::string, 3>& line : lines) {
    joined.addLine(line[0] + line[1] + line[2]);
    texts.addLine({line[0], line[1], line[2]});
  }
  joined.flush();
  texts.flush();
  EXPECT_TRUE(asTexts.all() == joinedFirst.all());
  EXPECT_EQ(asTexts.all().substr(0, 51),
            "From : Sysop   To: AREAFIX\r\na\r\n\r\nb\r\n\r\n\r\n\r\n\r\n\r\n\r\nwww");
  for (const std::string& piece : asTexts.pieces)
    EXPECT_LE(piece.size(), RedirectedOutput::kBufferSize);
}

TEST(RedirectedOutputTest, LineLongerThanTheBufferArrivesWholeInPieces) {
  RecordedPieces recorded;
  RedirectedOutput output(recorded.sink());
  output.addLine("before");
  std::string longLine(RedirectedOutput::kBufferSize * 2 + 5, 'x');
  output.addLine(longLine);
  output.addLine("after");
  output.flush();
  ASSERT_FALSE(recorded.pieces.empty());
  EXPECT_EQ(recorded.pieces.front(), "before\r\n");
  EXPECT_EQ(recorded.all(), "before\r\n" + longLine + "\r\nafter\r\n");
}

}  // namespace
}  // namespace kordu::runtime
