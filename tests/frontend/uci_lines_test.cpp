// uci_lines_test.cpp: the engine lines the UCI front end sends for UCI
// input, taken through the real mailbox by an engine thread whose command
// table records them, and what it tells the interface itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_thread/recorder.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "frontend/winboard.h"
#include "position/position.h"

namespace {

using VS = std::vector<std::string>;

// The bare FEN, because the "position" lines put a move count before it. It must stay above
// rgucicase, whose rows copy it while the file's globals are being filled.
const std::string szSTART = szSTARTFEN;

// "moves" lines of the knight shuffle g1f3 g8f6 f3g1 f6g8, cmove moves.
std::string StrShuffle(int cmove) {
    // After these four moves both knights are home again, so the sequence can be repeated to any
    // length and stays legal.
    static const char* const rgsz[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string sz;
    // For 130 moves the last two have i = 128 and 129, which are g1f3 and g8f6 again: the second
    // "moves" line that the table expects.
    for (int i = 0; i < cmove; i++)
        sz += std::string(i ? " " : "") + rgsz[i % 4];
    return sz;
}

// cmove different move texts: from every square in turn to the next one,
// then to the one after it, and so on.
std::string StrMoves(int cmove) {
    std::string sz;
    for (int i = 0; i < cmove; i++) {
        const int isqFrom = i % 64;
        const int isqTo = (isqFrom + 1 + i / 64) % 64;
        const char szMove[] = {static_cast<char>('a' + isqFrom % 8), static_cast<char>('1' + isqFrom / 8),
                               static_cast<char>('a' + isqTo % 8), static_cast<char>('1' + isqTo / 8), '\0'};
        sz += std::string(i ? " " : "") + szMove;
    }
    return sz;
}

// One case, sent to the front end line by line. Unlike the engine's lines, which must match in
// full, only a single line of the front end's own output can be asked for.
struct UCICASE {
    const char* szWhat;
    VS rgszInput;
    VS rgszEngine;       // lines the engine thread takes, in order
    // Empty means that the output is not checked, not that there must be none.
    std::string szSays;  // a line the front end writes itself, or empty
};

void PrintTo(const UCICASE& uc, std::ostream* pos) { *pos << uc.szWhat; }

const UCICASE rgucicase[] = {
    {"start position", {"position startpos"}, {"position 0 " + szSTART}, ""},
    {"start position and moves", {"position  startpos  moves e2e4 e7e5"},
     {"position 2 " + szSTART, "moves e2e4 e7e5"}, ""},
    {"a FEN of two fields, and a capital promotion letter",
     {"position fen 8/P6k/8/8/8/8/8/K7 w moves a7a8Q"},
     {"position 1 8/P6k/8/8/8/8/8/K7 w - - 0 1", "moves a7a8q"}, ""},
    {"a FEN of six fields", {"position fen 8/8/8/8/8/8/8/K6k b - - 12 40"},
     {"position 0 8/8/8/8/8/8/8/K6k b - - 12 40"}, ""},
    {"moves go in lines of 128",
     {"position startpos moves " + StrShuffle(130)},
     {"position 130 " + szSTART, "moves " + StrShuffle(128), "moves g1f3 g8f6"}, ""},
    {"the list ends before a word that is no move",
     {"position startpos moves e2e4 e7e5x g1f3"}, {"position 1 " + szSTART, "moves e2e4"},
     "info string position: \"e7e5x\" is not a move; it and the moves after it are ignored"},
    // A position refused whole leaves none behind it.
    {"malformed positions leave no position",
     {"position", "position fen", "position startpos e2e4", "position fen a b c d e f g",
      "position start"}, VS(5, "noposition"),
     "info string position: \"startpos\" or \"fen\" expected; ignored"},
    {"a position line of too many words", {"position startpos moves " + StrShuffle(2100)},
     {"noposition"}, "info string a line of more than 2064 words; ignored"},
    {"tabs separate words as blanks do", {"position\tstartpos\tmoves\te2e4", "\tgo\t depth\t3"},
     {"position 1 " + szSTART, "moves e2e4", "go think depth 3"}, ""},
    {"go with the clocks",
     {"go wtime 60000 btime 50000 winc 1000 binc 900 movestogo 20"},
     {"go think wtime 60000 btime 50000 winc 1000 binc 900 movestogo 20"}, ""},
    {"go with a fallen flag", {"go wtime -30 btime 100"}, {"go think wtime 0 btime 100"}, ""},
    {"go to a depth, a time per move, nodes, a mate",
     {"go depth 7", "go movetime 250", "go nodes 30000", "go mate 2"},
     {"go think depth 7", "go think movetime 250", "go think nodes 30000", "go think mate 2"}, ""},
    {"go without a limit is infinite", {"go", "go infinite", "go searchmoves e2e4", "go infinite mate 0"},
     {"go infinite", "go infinite", "go infinite searchmoves e2e4", "go infinite"}, ""},
    // A go that asked for limits and has none that ends a search is go depth 1.
    {"go with no limit taken searches to depth 1",
     {"go mate 0", "go mate -3", "go mate abc", "go winc 100 movestogo 9", "go bogus"},
     {"go think depth 1", "go think depth 1", "go think depth 1", "go think winc 100 movestogo 9 depth 1",
      "go think depth 1"},
     "info string go: no limit taken; searching to depth 1"},
    {"go ponder", {"go ponder wtime 1000 btime 2000"}, {"go ponder wtime 1000 btime 2000"}, ""},
    {"go searchmoves: the moves after the limits",
     {"go searchmoves e2e4 d2d4 nodes 500 depth 0 depth 3 mate"},
     {"go think depth 3 nodes 500 searchmoves e2e4 d2d4"},
     "info string go: depth must be at least 1, not 0; ignored"},
    {"go with parameters it does not take", {"go bogus 3 searchmoves nodes 0 depth 2"},
     {"go think depth 2"}, "info string go: searchmoves without a move; ignored"},
    {"searchmoves: each move once, the last list", {"go infinite searchmoves e2e4 searchmoves " + StrShuffle(130)},
     {"go infinite searchmoves " + StrShuffle(4)}, ""},
    {"searchmoves: at most 128 moves", {"go depth 1 searchmoves " + StrMoves(130)},
     {"go think depth 1 searchmoves " + StrMoves(128)},
     "info string go: searchmoves: more than 128 moves; the rest are ignored"},
    // Move Overhead is a setting of the engine, which keeps it back from the
    // clocks and the time per move.
    {"Move Overhead",
     {"setoption name Move Overhead value 100", "go wtime 1000 btime 50 movetime 300",
      "go depth 4"},
     {"option moveoverhead 100", "go think wtime 1000 btime 50 movetime 300", "go think depth 4"}, ""},
    {"setoption after start-up",
     {"setoption name Hash value 32", "setoption name Clear Hash", "setoption name OwnBook value false",
      "setoption name ponder value true"},
     {"option hash 32", "option clearhash", "option book 0"}, ""},
    {"MultiPV and UCI_AnalyseMode",
     {"setoption name MultiPV value 3", "setoption name uci_analysemode value true",
      "setoption name UCI_AnalyseMode value false", "setoption name MultiPV value +1"},
     {"option multipv 3", "option analysemode 1", "option analysemode 0", "option multipv 1"}, ""},
    {"refused MultiPV and Move Overhead",
     {"setoption name MultiPV value 0", "setoption name MultiPV value 33",
      "setoption name Move Overhead value -1", "setoption name Move Overhead value x"},
     {}, "info string setoption: Move Overhead takes a number from 0 to 5000, not \"x\"; ignored"},
    // The fixture's engine loaded no book: OwnBook cannot go on.
    {"refused options send nothing",
     {"setoption name Hash value 0", "setoption name Hash value 600", "setoption name OwnBook value on",
      "setoption name OwnBook value true", "setoption name Contempt value 4", "setoption Hash 3",
      "setoption name Threads value 0", "setoption name Threads value 65"},
     {}, "info string setoption: no option \"Contempt\"; ignored"},
    {"threads", {"setoption name Threads value 4", "setoption name threads value 1"},
     {"option threads 4", "option threads 1"}, ""},
    {"threads out of range", {"setoption name Threads value 65"},
     {}, "info string setoption: Threads takes a number from 1 to 64, not \"65\"; ignored"},
    {"the commands that pass on", {"ucinewgame", "stop", "ponderhit"},
     {"setboard " + szSTART, "stop", "ponderhit"}, ""},
    {"answered by the front end alone", {"uci", "isready", "debug on", "register later", "", "   "}, {},
     "readyok"},
    {"unknown words before a command are skipped", {"joho go depth 3", "xyzzy"},
     {"go think depth 3"}, "info string unknown command \"xyzzy\"; ignored"},
};

class UciLines : public testing::TestWithParam<UCICASE> {
protected:
    static void SetUpTestSuite() {
        // One engine thread for the whole process, started without the
        // engine's start-up.
        static const bool fStarted = [] {
            VUseEngineTable(recorder::PrgecmdRecordAll());
            return FStartEngineThread(nullptr) != 0;
        }();
        ASSERT_TRUE(fStarted);
        fUci = 1;
    }
    void SetUp() override {
        VInitWinboardState();
        VInitUciState();
        fEngineStarted = 1;
        // The first command that needs the engine turns its thinking
        // output on; the cases start after that.
        testing::internal::CaptureStdout();
        EXPECT_EQ(FHandleUciLine("isready"), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
        EXPECT_EQ(recorder::RgszSync(), VS{"post"});
    }
};

TEST_P(UciLines, Sent) {
    const UCICASE& uc = GetParam();
    // Capturing starts before the first input line, since the front end may answer while it
    // handles it.
    testing::internal::CaptureStdout();
    for (const std::string& sz : uc.rgszInput)
        EXPECT_EQ(FHandleUciLine(sz.c_str()), 1) << sz;
    // The sync comes before the capture ends, so the engine thread has taken every line by the
    // time the output is read.
    const VS rgszEngine = recorder::RgszSync();
    const std::string szOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rgszEngine, uc.rgszEngine);
    if (!uc.szSays.empty()) {
        // The added newline makes the text reach the end of its line, so a message with further
        // words after it does not pass. Other output around it is allowed.
        EXPECT_NE(szOut.find(uc.szSays + "\n"), std::string::npos) << szOut;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UciLines, testing::ValuesIn(rgucicase),
                         [](const testing::TestParamInfo<UCICASE>& infoCase) {
                             std::string name;
                             // "go with the clocks" becomes "go_with_the_clocks". The cast keeps a
                             // negative char away from isalnum.
                             for (const char* pch = infoCase.param.szWhat; *pch; pch++)
                                 name += std::isalnum(static_cast<unsigned char>(*pch)) ? *pch : '_';
                             return name;
                         });

using UciFrontEnd = UciLines;

// The engine's thinking output is turned on once per session, and isready
// posts no line of its own.
TEST_F(UciFrontEnd, PostOnceAndIsreadyPostsNothing) {
    // SetUp has already used up the one "post", so neither "isready" nor "position" may bring
    // another. The capture only keeps "readyok" out of the test's output.
    testing::internal::CaptureStdout();
    FHandleUciLine("isready");
    FHandleUciLine("position startpos");
    FHandleUciLine("isready");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorder::RgszSync(), VS{"position 0 " + szSTART});
}

// Options set before the engine has started are posted as it starts, as the
// engine lines a change after the start is; a button is not pressed on an
// engine that is not there.
TEST_F(UciFrontEnd, OptionsSetBeforeTheStartArePostedAsItStarts) {
    fEngineStarted = 0;
    testing::internal::CaptureStdout();
    for (const char* sz : {"setoption name MultiPV value 3", "setoption name Clear Hash",
                           "setoption name Move Overhead value 50", "setoption name UCI_AnalyseMode value true",
                           "setoption name Hash value 16", "setoption name Ponder value true"})
        EXPECT_EQ(FHandleUciLine(sz), 1) << sz;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(recorder::RgszSync(), VS{});
    fEngineStarted = 1;
    VPostSetValues();
    EXPECT_EQ(recorder::RgszSync(),
              (VS{"option hash 16", "option multipv 3", "option analysemode 1", "option moveoverhead 50"}));
}

TEST_F(UciFrontEnd, QuitEndsTheSession) {
    EXPECT_EQ(FHandleUciLine("quit"), 0);
    // Unknown words in front are skipped here as they are before "go", so the 0 that ends the
    // session still comes back.
    EXPECT_EQ(FHandleUciLine("joho quit"), 0);
}

TEST(UciFirstLine, OnlyTheWordUci) {
    EXPECT_TRUE(FUciFirstLine("uci"));
    EXPECT_TRUE(FUciFirstLine("  uci  "));
    EXPECT_TRUE(FUciFirstLine("uci please"));
    EXPECT_TRUE(FUciFirstLine("\tuci\t"));
    EXPECT_FALSE(FUciFirstLine("ucinewgame"));
    EXPECT_FALSE(FUciFirstLine("xboard"));
    EXPECT_FALSE(FUciFirstLine(""));
    EXPECT_FALSE(FUciFirstLine("UCI"));
}

}  // namespace
