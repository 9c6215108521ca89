// What the ad client accepts from its settings and from the server: the server address
// (through ADS_Initialize, with what the log says), the zone's text and the pictures'
// headers.
#include "kit/adclient/checks.h"
#include "tests/kit/adclient/AdTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace kit::adclient;
using namespace adtest;

TEST(AdServerAddress, AcceptedOrRefusedAndARefusedOneIsNeverLogged) {
    const std::string longAddress = "https://ads.example.org/" + std::string(276, 'a');
    struct Case {
        std::string address;
        bool accepted;
        const char* reason; // in the log line of a refusal
    } cases[] = {
        {"http://127.0.0.1:8080", true, ""},
        {"http://127.3.4.5/ads/", true, ""},
        {"http://localhost:9000", true, ""},
        {"http://[::1]:9000", true, ""},
        {"https://ads.example.org/v1", true, ""},
        {"http://ads.example.org", false, "off the loopback"},
        {"http://127.0.0.1.example.org", false, "off the loopback"},
        {"http://10.0.0.1:8080", false, "off the loopback"},
        {"http://player:secret@127.0.0.1:8080", false, "user name"},
        {"https://player@ads.example.org", false, "user name"},
        {"http://127.0.0.1:8080/ads?player=7", false, "query"},
        {"ftp://127.0.0.1/ads", false, "not http"},
        {"file:///etc/passwd", false, "not http"},
        {longAddress, false, "longer than 256"},
        {"", false, "empty"},
        {"127.0.0.1 8080", false, "not an address"},
    };
    SetLogHook(RecordLog);
    for (const Case& c : cases) {
        LogLines().clear();
        ClientSettings settings;
        settings.backend = Backend::kHttp;
        settings.serverAddress = c.address;
        Configure(settings);
        const int result = ADS_Initialize(Startup());
        ADS_Close();
        EXPECT_EQ(result == kResultOk, c.accepted) << c.address;
        if (c.accepted)
            continue;
        const std::string log = JoinedLog();
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.address << "\n" << log;
        if (!c.address.empty()) {
            EXPECT_EQ(log.find(c.address), std::string::npos) << log;
        }
    }
    SetLogHook(nullptr);
    Configure({});
}

TEST(AdServerAddress, TheBaseHoldsThePathWithoutItsLastSlash) {
    ServerAddress address;
    std::string reason;
    ASSERT_TRUE(CheckServerAddress("http://LOCALHOST:8080/ads/", address, reason));
    EXPECT_EQ(address.base, "http://LOCALHOST:8080/ads");
    ASSERT_FALSE(CheckServerAddress("gopher://127.0.0.1:70/x", address, reason));
    EXPECT_EQ(address.host, "127.0.0.1"); // what the log line names
    EXPECT_EQ(address.port, "70");
}

TEST(AdNames, OnlyPlainNamesAndTheyGoIntoPathsEncoded) {
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"Banner1", true},
        {"a", true},
        {"_x-y.z", true},
        {std::string(64, 'n'), true},
        {std::string(65, 'n'), false},
        {"", false},
        {".hidden", false},
        {"../up", false},
        {"a/b", false},
        {"a b", false},
        {"caf\xc3\xa9", false},
        {"a%2F", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidName(c.name), c.valid) << c.name;
    EXPECT_EQ(UrlEncoded("Level 1/../x%"), "Level%201%2F..%2Fx%25");
}

TEST(AdZoneText, ParsedStrictly) {
    const std::string head = "vostek-ads 1\n";
    std::string tooMany = head;
    for (int i = 0; i < 257; ++i)
        tooMany += "ad n" + std::to_string(i) + " 1 4 m 10\n";
    struct Case {
        const char* what;
        std::string text;
        bool parses;
        const char* reason;
        size_t ads;
    } cases[] = {
        {"two ads", head + "ad Banner1 7 4 pic_one 100\nad Banner2 2147483647 5 pic.two 4194304\n", true, "",
         2},
        {"no ads", head, true, "", 0},
        {"CR LF lines", "vostek-ads 1\r\nad a 1 4 m 10\r\n", true, "", 1},
        {"no last newline", head + "ad a 1 4 m 10", true, "", 1},
        {"a repeated name keeps the first", head + "ad a 1 4 m 10\nad a 2 5 n 20\n", true, "", 1},
        {"missing first line", "ad a 1 4 m 10\n", false, "line 1", 0},
        {"empty", "", false, "line 1", 0},
        {"another version", "vostek-ads 2\n", false, "line 1", 0},
        {"a \"../\" name", head + "ad ../etc 1 4 m 10\n", false, "line 2: bad name", 0},
        {"a \"../\" media name", head + "ad a 1 4 ../m 10\n", false, "line 2: bad name", 0},
        {"a 65-character name", head + "ad " + std::string(65, 'a') + " 1 4 m 10\n", false, "line 2", 0},
        {"257 ads", tooMany, false, "line 258: too many ads", 0},
        {"a type 7", head + "ad a 1 7 m 10\n", false, "line 2: bad number", 0},
        {"crex 0", head + "ad a 0 4 m 10\n", false, "line 2", 0},
        {"crex past 2^31 - 1", head + "ad a 2147483648 4 m 10\n", false, "line 2", 0},
        {"a signed crex", head + "ad a +5 4 m 10\n", false, "line 2", 0},
        {"bytes past the cap", head + "ad a 1 4 m 4194305\n", false, "line 2", 0},
        {"no bytes", head + "ad a 1 4 m 0\n", false, "line 2", 0},
        {"an unknown line", head + "ad a 1 4 m 10\nbanner b\n", false, "line 3: not an ad line", 0},
        {"an empty line", head + "\nad a 1 4 m 10\n", false, "line 2", 0},
        {"a field too many", head + "ad a 1 4 m 10 x\n", false, "line 2", 0},
        {"two spaces", head + "ad a  1 4 m 10\n", false, "line 2", 0},
    };
    for (const Case& c : cases) {
        std::vector<ZoneAd> ads;
        std::string reason;
        EXPECT_EQ(ParseZone(c.text, ZoneLimits{}, ads, reason), c.parses) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        if (c.parses) {
            EXPECT_EQ(ads.size(), c.ads) << c.what;
        }
    }
    std::vector<ZoneAd> ads;
    std::string reason;
    ASSERT_TRUE(ParseZone(head + "ad Banner2 2147483647 5 pic.two 4194304\nad a 1 4 m 10\nad a 2 5 n 20\n",
                          ZoneLimits{}, ads, reason));
    EXPECT_EQ(ads[0].name, "Banner2");
    EXPECT_EQ(ads[0].crex, 2147483647u);
    EXPECT_EQ(ads[0].type, kMediaTga);
    EXPECT_EQ(ads[0].mediaName, "pic.two");
    EXPECT_EQ(ads[0].bytes, 4194304u);
    EXPECT_EQ(ads[1].crex, 1u);
}

TEST(AdMediaHeader, CheckedAgainstTheClaimedType) {
    std::string shortBmp = Bmp(8, 8);
    shortBmp.resize(shortBmp.size() - 1);
    std::string bigInfo = Bmp(8, 8);
    Put32(bigInfo, 14, 4000);
    std::string farPixels = Bmp(8, 8);
    Put32(farPixels, 10, uint32_t(farPixels.size() + 1));
    struct Case {
        const char* what;
        std::string bytes;
        int type;
        bool passes;
    } cases[] = {
        {"BMP 24 bits", Bmp(8, 4), kMediaBmp, true},
        {"BMP 32 bits, top-down", Bmp(16, -16, 32), kMediaBmp, true},
        {"BMP 1024 a side", Bmp(1024, 1), kMediaBmp, true},
        {"BMP claiming 4096 x 4096", Bmp(4096, 4096), kMediaBmp, false},
        {"BMP 1025 wide", Bmp(1025, 1), kMediaBmp, false},
        {"BMP 0 high", Bmp(4, 0), kMediaBmp, false},
        {"BMP 8 bits", Bmp(8, 8, 8), kMediaBmp, false},
        {"BMP run-length coded", Bmp(8, 8, 24, 1), kMediaBmp, false},
        {"BMP pixels cut short", shortBmp, kMediaBmp, false},
        {"BMP info header past the bytes", bigInfo, kMediaBmp, false},
        {"BMP pixel offset past the bytes", farPixels, kMediaBmp, false},
        {"BMP header alone", Bmp(8, 8).substr(0, 20), kMediaBmp, false},
        {"TGA sent as type 4", Tga(8, 8), kMediaBmp, false},
        {"TGA 32 bits", Tga(8, 8), kMediaTga, true},
        {"TGA run-length coded 24 bits", Tga(8, 8, 10, 24), kMediaTga, true},
        {"TGA 1024 a side", Tga(1024, 2, 2, 24), kMediaTga, true},
        {"TGA 2048 wide", Tga(2048, 2), kMediaTga, false},
        {"TGA colour-mapped", Tga(8, 8, 1, 24, 1), kMediaTga, false},
        {"TGA with a colour map", Tga(8, 8, 2, 24, 1), kMediaTga, false},
        {"TGA 16 bits", Tga(8, 8, 2, 16), kMediaTga, false},
        {"TGA grey", Tga(8, 8, 3, 32), kMediaTga, false},
        {"TGA pixels cut short", Tga(8, 8).substr(0, 100), kMediaTga, false},
        {"BMP sent as type 5", Bmp(8, 8), kMediaTga, false},
        {"a type 7", Bmp(8, 8), 7, false},
        {"nothing", "", kMediaBmp, false},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(CheckMediaHeader(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.type,
                                   reason),
                  c.passes)
            << c.what << ": " << reason;
    }
}

} // namespace
