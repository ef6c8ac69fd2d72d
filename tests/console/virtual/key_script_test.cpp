// The key script of the virtual platform: its tokens, the keys of a text,
// and the scripts it refuses.
#include "console/virtual/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace con;

TEST(KeyScript, Tokens) {
    std::string error;
    auto t = parse_key_script("\"a\\\"b\" Enter burst{ F10 Ctrl-C Byte-200 } +250 shot", &error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->size(), 7u);
    EXPECT_EQ((*t)[1].keys[0], KeyCode::character('"'));
    EXPECT_EQ((*t)[3].keys[0], KeyCode::character(13));
    EXPECT_EQ((*t)[4].keys, (std::vector<KeyCode>{KeyCode::scan(68), KeyCode::character(3), KeyCode::character(200)}));
    EXPECT_EQ((*t)[5].hold, ms_to_units(250));
    EXPECT_EQ((*t)[6].kind, ScriptToken::Kind::Shot);

    for (const char* bad : {"Enterr", "\"open", "burst{ Up", "+x", "Byte-256", "burst{ shot }", "F11"}) {
        std::string why;
        EXPECT_FALSE(parse_key_script(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

// A text's characters are typed as their code page 437 keys; a letter the
// code page lacks as the one the screen shows for it; a character with no
// key at all is refused.
TEST(KeyScript, TextCharacters) {
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {"\"a\\\\b\"", {'a', '\\', 'b'}},
        {"\"\xc3\xa9\xe2\x95\x94\"", {130, 201}},       // é ╔
        {"\"\xc3\xbd\xc5\x91\"", {'y', 148}},            // ý ő
        {"\"\"", {}},
    };
    for (const auto& [script, codes] : cases) {
        std::string error;
        auto t = parse_key_script(script, &error);
        ASSERT_TRUE(t) << script << ": " << error;
        std::vector<int> got;
        for (const ScriptToken& tok : *t) got.push_back(tok.keys.at(0).code);
        EXPECT_EQ(got, codes) << script;
    }
    // A character the code page lacks is typed whole, with its stand-in.
    std::string none;
    auto euro = parse_key_script("\"\xe2\x82\xac\"", &none);
    ASSERT_TRUE(euro);
    EXPECT_EQ(euro->at(0).keys.at(0), con::KeyCode::unicode(254, U'\u20ac'));
    for (const char* bad : {"\"\xc2\x85\"", "\"a\"b"}) {   // a C1 control; text run on
        std::string why;
        EXPECT_FALSE(parse_key_script(bad, &why)) << bad;
    }
}
