// engine_lines_test.cpp: the engine lines the front end sends for xboard
// input, taken through the real mailbox by an engine thread whose command
// table records them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_thread/recorder.h"
#include "frontend/winboard.h"
#include "position/position.h"

namespace {

using VS = std::vector<std::string>;

// The setboard line that "new" must send. The case table below copies this string while it is
// being built, so it has to stay defined above it: objects of one source file are initialised in
// the order they are written.
const std::string szSTART = std::string("setboard ") + szSTARTFEN;

// One scripted session: the input lines go to FHandleWbLine one after another, and the engine
// thread must then have taken exactly rgszEngine. An empty rgszEngine states that the input sends
// nothing at all.
struct LINESCASE {
    const char* szWhat;
    VS rgszInput;
    VS rgszEngine;     // lines the engine thread takes, in order
    // The front end's own idea of the side to move, counted from the 0 (white) that SetUp stores:
    // "e2e4" alone leaves 1, "e2e4" and "e7e5" leave 0, and a setboard takes the side from its
    // FEN.
    int coToMoveAfter;  // -1: not checked
};

// GoogleTest finds this by the argument's type, so a failing case shows its title instead of a
// dump of the struct's bytes. It must stay in the namespace of LINESCASE to be found.
void PrintTo(const LINESCASE& lc, std::ostream* pos) { *pos << lc.szWhat; }

// Edit mode reaches the engine as a single setboard with a full FEN, sent when "." ends it; the
// placements themselves send nothing.
std::string StrEditBoard(const std::string& szFen) { return "setboard " + szFen; }

// Clock input is in centiseconds and engine lines are in milliseconds, own clock first: "time 100"
// and "otim 250" become "think 1000 2500", and cases that set no clock expect 2000 for both. In
// "level 0 2:30 12" the base is 150 seconds, so 150000, and the increment 12 seconds, so 12000.
// Out-of-range values are clamped: "st 99999999999" gives 2147483647, "memory 4096" gives 512 and
// "cores 200" gives 64. A position set up by edit gets a castling right only where king and rook
// of one colour stand on their home squares.
const LINESCASE rglinescase[] = {
    {"move in play mode", {"e2e4"}, {"think 2000 2000 e2e4"}, 1},
    {"clocks", {"time 100", "otim 250", "e7e5"}, {"think 1000 2500 e7e5"}, 1},
    {"promotion with further tokens", {"e7e8q and more"}, {"think 2000 2000 e7e8q"}, 1},
    {"force mode", {"force", "e2e4", "e7e5"}, {"abort", "move e2e4", "move e7e5"}, 0},
    {"analyze mode", {"analyze", "e2e4"}, {"analyze", "analyze e2e4"}, 1},
    {"force wins over analyze", {"analyze", "force", "e2e4"}, {"analyze", "abort", "move e2e4"}, 1},
    {"go leaves force and analyze", {"analyze", "force", "go", "e2e4"},
     {"analyze", "abort", "think 2000 2000", "think 2000 2000 e2e4"}, -1},
    {"exit leaves analyze", {"analyze", "exit", "e2e4"}, {"analyze", "abort", "think 2000 2000 e2e4"}, 1},
    {"new", {"force", "e2e4", "new", "e7e5"}, {"abort", "move e2e4", szSTART, "sd 0", "think 2000 2000 e7e5"}, 1},
    {"new in analyze mode", {"analyze", "new"}, {"analyze", szSTART, "sd 0", "analyze"}, 0},
    {"undo and remove in analyze mode", {"analyze", "undo", "remove"}, {"analyze", "undo", "analyze", "remove"}, 1},
    {"level", {"level 40 5 0", "level 0 2:30 12", "level 40 5x 0", "level 1 0:05 0"},
     {"level 40 300000 0", "level 0 150000 12000", "level 1 5000 0"}, -1},
    {"sd and st", {"sd 0", "sd 7", "st 10"}, {"sd 1", "sd 7", "st 10000"}, -1},
    {"st with a fraction", {"st 0.5", "st 1.25", "st -3", "st 99999999999"},
     {"st 500", "st 1250", "st 0", "st 2147483647"}, -1},
    {"level with negative values and fractional seconds",
     {"level 0 0 -1", "level -5 5 0", "level 40 0:30.5 0"},
     {"level 0 0 0", "level 0 300000 0", "level 40 30500 0"}, -1},
    {"one-word commands",
     {"?", ".", "draw", "hint", "bk", "hard", "easy", "post", "nopost", "computer"},
     {"movenow", "status", "draw", "hint", "bk", "ponder", "noponder", "post", "nopost", "computer"}, -1},
    {"whole lines", {"name  John   Smith", "ics freechess.org", "result 1-0 {White mates}", "name %s%n"},
     {"name  John   Smith", "ics freechess.org", "result 1-0 {White mates}", "name %s%n"}, -1},
    {"rating", {"rating 2100 1900x"}, {"rating 2100 1900"}, -1},
    {"setboard black to move", {"setboard  8/8/8/8/8/8/8/K1k5  b - - 0 1"}, {"setboard 8/8/8/8/8/8/8/K1k5 b - - 0 1"}, 1},
    {"setboard in analyze mode", {"analyze", "setboard 8/8/8/8/8/8/8/K1k5 w - - 0 1"},
     {"analyze", "setboard 8/8/8/8/8/8/8/K1k5 w - - 0 1", "analyze"}, 0},
    {"refused and ignored lines send nothing",
     {"otim", "time 1 2", "level 1 2", "protover 1", "accepted ping", "variant normal", "random",
      "# comment", "white", "black", "c", "Nf3", "playother", "usermove e2e4", "ping 3"},
     {}, -1},
    {"settings of xboard's dialog: names with blanks, values trimmed, a file name whole",
     {"option Resign=0", "option  Use book = 1 ", "option Book file=/my books/a=b.opn ",
      "option Clear Hash", "memory 68", "memory 4096", "cores 4", "cores 1", "cores 200"},
     {"option resign 0", "option book 1", "option bookfile /my books/a=b.opn", "option clearhash",
      "option hash 68", "option hash 512", "option threads 4", "option threads 1", "option threads 64"},
     -1},
    {"refused settings send nothing",
     {"option Resign=yes", "option Resign=", "option Resign", "option Use book=01", "option Book file=  ",
      "option Clear Hash=", "option ResignX=1", "option =1", "memory 0", "memory -3", "memory x", "memory +4",
      "cores 0", "cores x", "cores -2"},
     {}, -1},
    {"edit: the empty board", {"edit", "."}, {StrEditBoard("8/8/8/8/8/8/8/8 w - - 0 1")}, -1},
    {"edit: king and rook, then black", {"edit", "Ke1", "Rh1", "c", "Ke8", "."},
     {StrEditBoard("4k3/8/8/8/8/8/8/4K2R w K - 0 1")}, -1},
    {"edit: all castling rights", {"edit", "Ke1", "Ra1", "Rh1", "black", "Ke8", "Ra8", "Rh8", "."},
     {StrEditBoard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1")}, -1},
    {"edit: king off e1 gives no castling", {"edit", "Kf1", "Ra1", "Rh1", "."},
     {StrEditBoard("8/8/8/8/8/8/8/R4K1R w - - 0 1")}, -1},
    {"edit: black rook on a white corner", {"edit", "Ke1", "c", "Rh1", "."},
     {StrEditBoard("8/8/8/8/8/8/8/4K2r w - - 0 1")}, -1},
    {"edit: x empties, a placement replaces", {"edit", "Ke1", "xe1", "Qd1", "Nd1", "."},
     {StrEditBoard("8/8/8/8/8/8/8/3N4 w - - 0 1")}, -1},
    {"edit: c twice is white again", {"edit", "c", "c", "Pa2", "."},
     {StrEditBoard("8/8/8/8/8/8/P7/8 w - - 0 1")}, -1},
    {"edit: refused placements", {"edit", "pa2", "Pa9", "Pi2", "Pa2 x", "Ke1x", "."},
     {StrEditBoard("8/8/8/8/8/8/8/8 w - - 0 1")}, -1},
    {"edit: white outside edit mode changes nothing", {"black", "edit", "Ke1", "."},
     {StrEditBoard("8/8/8/8/8/8/8/4K3 w - - 0 1")}, -1},
    {"edit: black to move, in analyze mode",
     {"setboard 8/8/8/8/8/8/8/K1k5 b - - 0 1", "analyze", "edit", "black", "Ke8", "white", "Ke1", "."},
     {"setboard 8/8/8/8/8/8/8/K1k5 b - - 0 1", "analyze", StrEditBoard("4k3/8/8/8/8/8/8/4K3 b - - 0 1"),
      "analyze"}, 1},
    {"edit: a dot after edit mode asks for the status", {"edit", ".", "."},
     {StrEditBoard("8/8/8/8/8/8/8/8 w - - 0 1"), "status"}, -1},
    {"edit: a new edit empties the board", {"edit", "Ke1", ".", "edit", "Ke8", "."},
     {StrEditBoard("8/8/8/8/8/8/8/4K3 w - - 0 1"), StrEditBoard("4K3/8/8/8/8/8/8/8 w - - 0 1")}, -1},
};

// Serves the table-driven test and, under the alias EngineState, the single tests further down.
// Those are plain TEST_F tests without a parameter, so GetParam must not be called from SetUp or
// from them.
class EngineLines : public testing::TestWithParam<LINESCASE> {
protected:
    // GoogleTest calls this once per suite, and the alias makes a second suite of the same class.
    // The function-local static keeps the second call from starting another thread, and hands it
    // the first call's result.
    static void SetUpTestSuite() {
        // One engine thread for the whole process, started without the
        // engine's start-up.
        static const bool fStarted = [] {
            // The table has to be in place before the thread runs: with another one the "sync"
            // line would not be recorded, and RgszSync would wait out its 120 seconds and fail.
            VUseEngineTable(recorder::PrgecmdRecordAll());
            return FStartEngineThread(nullptr) != 0;
        }();
        ASSERT_TRUE(fStarted);
    }
    void SetUp() override {
        VInitWinboardState();
        // Set by hand, because the thread was started directly and not through the front end.
        fEngineStarted = 1;
        coToMove = 0;
        // The result is dropped on purpose: this waits for lines still under way and forgets them,
        // so that the test's own RgszSync returns nothing from an earlier test.
        recorder::RgszSync();
    }
};

TEST_P(EngineLines, Sent) {
    const LINESCASE& lc = GetParam();
    // A return of 1 means only that the input loop goes on; refused lines give it too. What a line
    // did shows in the recorded lines below.
    for (const std::string& sz : lc.rgszInput)
        EXPECT_EQ(FHandleWbLine(sz.c_str()), 1) << sz;
    // Comparing whole vectors catches a missing, an extra and a misplaced line alike. The sync has
    // to come after the last input, since the engine thread takes its lines on its own time.
    EXPECT_EQ(recorder::RgszSync(), lc.rgszEngine);
    if (lc.coToMoveAfter >= 0) {
        EXPECT_EQ(coToMove.load(), lc.coToMoveAfter);
    }
}

// Test names may hold only letters, digits and underscores and must differ within the suite, so
// every other character of the title becomes an underscore. Two titles that differ only in
// punctuation would therefore clash.
INSTANTIATE_TEST_SUITE_P(Cases, EngineLines, testing::ValuesIn(rglinescase),
                         [](const testing::TestParamInfo<LINESCASE>& infoCase) {
                             std::string name;
                             // The cast to unsigned char matters because isalnum is undefined for
                             // negative values other than EOF, which a plain char can hold.
                             for (const char* pch = infoCase.param.szWhat; *pch; pch++)
                                 name += std::isalnum(static_cast<unsigned char>(*pch)) ? *pch : '_';
                             return name;
                         });

using EngineState = EngineLines;

// A refused line leaves the clocks as they were.
TEST_F(EngineState, RefusedLinesKeepTheClocks) {
    FHandleWbLine("time 300");
    FHandleWbLine("otim 400");
    // One parameter too few, then one too many: both are refused whole, so "time 1 2" must not
    // store its 1. The clocks stay at 300 and 400 centiseconds, held as 3000 and 4000
    // milliseconds.
    FHandleWbLine("otim");
    FHandleWbLine("time 1 2");
    EXPECT_EQ(tmMyTime, 3000);
    EXPECT_EQ(tmOppTime, 4000);
    // Clock lines send nothing themselves; the values travel with the next think line.
    EXPECT_EQ(recorder::RgszSync(), VS{});
}

TEST_F(EngineState, ProtoverStoresTheVersion) {
    const struct {
        const char* sz;
        int iProtover;
    } rgcase[] = {{"protover 2", 2}, {"protover 0", 1}, {"protover 3", 3}, {"protover x", 1}};
    // The order of the cases counts. Each bad value follows a good one, so the expected 1 shows
    // that "0" and "x" store 1 rather than leave the former 2 or 3. The last case also leaves the
    // global at 1.
    for (const auto& c : rgcase) {
        // Captured only to keep whatever the command prints out of the test's log; the text is not
        // checked.
        testing::internal::CaptureStdout();
        EXPECT_EQ(FHandleWbLine(c.sz), 1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(iProtover.load(), c.iProtover) << c.sz;
    }
    EXPECT_EQ(recorder::RgszSync(), VS{});
}

TEST_F(EngineState, QuitEndsTheLoop) {
    // Zero is the signal to leave the input loop. Nothing is sent to the engine thread here, so it
    // stays alive for the tests that follow.
    EXPECT_EQ(FHandleWbLine("quit"), 0);
    EXPECT_EQ(FHandleWbLine("quit now"), 1);  // refused: too many parameters
}

// An engine line longer than the mailbox is cut to 1023 characters.
TEST_F(EngineState, LongLinesAreCutToTheMailbox) {
    // Two cuts apply in turn. The 1104 characters typed become 1023; the 16 characters of "think
    // 2000 2000 " make that 1039, and the mailbox cuts it to 1023 again, so 1007 characters of the
    // move are left.
    const std::string move = "e2e4" + std::string(1100, 'x');
    FHandleWbLine(move.c_str());  // the input line itself is cut to 1023 first
    const std::string think = "think 2000 2000 " + move.substr(0, 1023);
    EXPECT_EQ(recorder::RgszSync(), VS{think.substr(0, 1023)});
}

}  // namespace
