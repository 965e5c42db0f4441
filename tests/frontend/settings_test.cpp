// settings_test.cpp: the settings as the protocols list them, against what
// README.md and the man page document: every option UCI lists and every
// setting xboard offers has its row in the README's tables and its entry in
// the man page, with the same kind and range, and the tables document no
// setting the engine does not have.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "frontend/settings.h"

namespace {

using MAPSZ = std::map<std::string, std::string>;  // name -> kind and range

std::string SzFile(const std::string& szPath) {
    std::ifstream is(szPath);
    std::stringstream ss;
    ss << is.rdbuf();
    EXPECT_FALSE(ss.str().empty()) << szPath;
    return ss.str();
}

// The text of a file from a line that starts with szFrom up to the next
// line that starts with szTo.
std::string SzSection(const std::string& szText, const std::string& szFrom, const std::string& szTo) {
    const std::size_t ichFrom = szText.find("\n" + szFrom);
    EXPECT_NE(ichFrom, std::string::npos) << szFrom;
    if (ichFrom == std::string::npos)
        return "";
    const std::size_t ichTo = szText.find("\n" + szTo, ichFrom + 1);
    return szText.substr(ichFrom, ichTo == std::string::npos ? std::string::npos : ichTo - ichFrom);
}

// What each line of the output names, by the regex's first group, with the
// kind and range of its second and further groups.
MAPSZ MapOfLines(const std::string& szOut, const std::regex& re) {
    MAPSZ map;
    std::istringstream is(szOut);
    for (std::string sz; std::getline(is, sz);) {
        std::smatch match;
        if (!std::regex_match(sz, match, re))
            continue;
        std::string szKind;
        for (std::size_t i = 2; i < match.size(); i++)
            szKind += (i > 2 && match[i].length() > 0 ? " " : "") + match[i].str();
        map[match[1]] = szKind;
    }
    return map;
}

class SettingsDocs : public testing::Test {
protected:
    void SetUp() override {
        VInitSettings();
        szReadme = SzFile(std::string(TOLVEX_SOURCE_DIR) + "/README.md");
        szMan = SzFile(std::string(TOLVEX_SOURCE_DIR) + "/packaging/tolvex.6");
    }
    void TearDown() override { VInitSettings(); }
    std::string szReadme;
    std::string szMan;
};

// UCI's options: "option name N type spin default D min A max B" against
// the README's rows "| `N` | spin, A to B | ... |", and a ".B N" entry of
// the man page's UCI section.
TEST_F(SettingsDocs, UciOptionsAreTheReadmesAndTheManPages) {
    testing::internal::CaptureStdout();
    VSendUciOptions();
    const MAPSZ mapEngine = MapOfLines(testing::internal::GetCapturedStdout(),
                                       std::regex("option name (.+) type (\\w+)(?: default \\S*)?(?: min (\\d+) max (\\d+))?"));
    ASSERT_GE(mapEngine.size(), 7u);
    const std::string szTable = SzSection(szReadme, "Options (`setoption", "The commands are UCI's");
    const MAPSZ mapReadme =
        MapOfLines(szTable, std::regex("\\| `([^`]+)` \\| (\\w+)(?:, (\\d+) to (\\d+))? \\|.*"));
    EXPECT_EQ(mapReadme, mapEngine);
    const std::string szManUci = SzSection(szMan, ".SH UCI", ".SH");
    for (const auto& [szName, szKind] : mapEngine) {
        const std::string szEntry = szName.find(' ') == std::string::npos ? ".B " + szName : ".B \"" + szName + "\"";
        EXPECT_NE(szManUci.find("\n" + szEntry + "\n"), std::string::npos) << szName;
    }
}

// xboard's dialog: "feature option=\"N -spin D A B\"" against the README's
// rows "| `N` | spin, A to B | ... |" (a check box, a file, a button), and
// a ".TP" entry ".B N" of the man page's XBOARD SETTINGS section, which has
// no other entries; and the commands of settings (offered by "feature
// memory=1", "feature smp=1") against the README's rows "| ... | `memory N`
// | ... |" and the man page's ".BI memory".
TEST_F(SettingsDocs, XboardSettingsAreTheReadmesAndTheManPages) {
    testing::internal::CaptureStdout();
    VSendXbFeatures();
    const std::string szOut = testing::internal::GetCapturedStdout();
    MAPSZ mapEngine = MapOfLines(szOut, std::regex("feature option=\"(.+) -(\\w+)(?: \\S+)?(?: (\\d+) (\\d+))?\""));
    ASSERT_GE(mapEngine.size(), 5u);
    for (auto& [szName, szKind] : mapEngine) {
        if (szKind == "check")
            szKind = "check box";
    }
    const MAPSZ mapCommands = MapOfLines(szOut, std::regex("feature (\\w+)=1()"));
    ASSERT_GE(mapCommands.size(), 1u);

    const std::string szTable = SzSection(szReadme, "| Setting | Control |", "A book file that cannot");
    const MAPSZ mapReadme =
        MapOfLines(szTable, std::regex("\\| `([^`]+)` \\| ([\\w ]+?)(?:, (\\d+) to (\\d+))? \\|.*"));
    EXPECT_EQ(mapReadme, mapEngine);
    // A command's feature may have another name ("smp" offers "cores"): the
    // README's commands are the engine's, one for each feature.
    const MAPSZ mapReadmeCommands = MapOfLines(szTable, std::regex("\\| [^|`]+ \\| `(\\w+) N` \\|().*"));
    EXPECT_EQ(mapReadmeCommands.size(), mapCommands.size());
    for (const auto& [szCommand, szKind] : mapReadmeCommands)
        EXPECT_EQ(FXbSettingCommand(szCommand.c_str()), 1) << szCommand;

    const std::string szManXb = SzSection(szMan, ".SH \"XBOARD SETTINGS\"", ".SH");
    const MAPSZ mapMan = MapOfLines(std::regex_replace(szManXb, std::regex("\\.TP\n"), ".TP "),
                                    std::regex("\\.TP \\.B (.+)()"));
    MAPSZ mapNames;
    for (const auto& [szName, szKind] : mapEngine)
        mapNames[szName] = "";
    EXPECT_EQ(mapMan, mapNames);
    for (const auto& [szCommand, szKind] : mapReadmeCommands)
        EXPECT_NE(szManXb.find("\n.BI " + szCommand + " "), std::string::npos) << szCommand;
}

}  // namespace
