#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/Localization.h"
#include "support/UpdateSigner.h"
#include "update/HexData.h"
#include "update/UpdateManifest.h"

namespace {

const QString kRunning = "1.0.0";

QJsonObject parseObject(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QJsonObject samplePayload() {
    return parseObject(R"({"platform":"linux","version":"1.0.1","build":42,"minOS":"12",
        "size":1234,"sha256":"ab12","url":"https://example.invalid/Clackwave.dmg",
        "pubDate":"2026-12-01"})");
}

class UpdateManifestTest : public ::testing::Test {
  protected:
    void SetUp() override { AppLanguage::overrideForTesting(false); }
    UpdateSigner signer;
};

TEST(HexDataTest, DecodesPairsAndRejectsOddOrForeignText) {
    EXPECT_EQ(hexData(""), QByteArray());
    EXPECT_EQ(hexData("00ff7A"), QByteArray("\x00\xff\x7a", 3));
    EXPECT_EQ(hexData("abc"), std::nullopt);
    EXPECT_EQ(hexData("zz"), std::nullopt);
    EXPECT_EQ(hexData("+f"), std::nullopt);
    EXPECT_EQ(hexData("0g"), std::nullopt);
}

TEST(OrderedJSONTest, WritesTheCanonicalText) {
    const QStringList keys = UpdateManifest::signedKeys();
    struct Case {
        const char* name;
        const char* json;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"members follow the key list, not the response",
         R"({"url":"u","version":"1","platform":"p"})",
         R"({"platform":"p","version":"1","url":"u"})"},
        {"extra members are left out", R"({"version":"1","extra":"x","notes":"n"})",
         R"({"version":"1"})"},
        {"quote gets a backslash, backslash is doubled", R"({"version":"a\"b\\c"})",
         R"({"version":"a\"b\\c"})"},
        {"null, arrays and objects are skipped",
         R"({"platform":null,"version":[1,2],"build":{"a":1},"minOS":"14"})", R"({"minOS":"14"})"},
        {"numbers in plain decimal, Booleans as 1 and 0",
         R"({"build":42,"size":-7,"minOS":true,"version":false,"pubDate":1.5})",
         R"({"version":0,"build":42,"minOS":1,"size":-7,"pubDate":1.5})"},
        {"a whole number written with a fraction is an integer", R"({"size":3.0})",
         R"({"size":3})"},
        {"slashes, control characters and non-ASCII stay as they are",
         "{\"url\":\"https://x/y\",\"pubDate\":\"\\t\\u00e9\\u4e2d\"}",
         "{\"url\":\"https://x/y\",\"pubDate\":\"\t\xc3\xa9\xe4\xb8\xad\"}"},
        {"nothing known gives empty braces", R"({"other":1})", "{}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateManifest::orderedJSON(parseObject(c.json), keys),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST_F(UpdateManifestTest, SignatureVerifiesPaddedAndUnpadded) {
    const QString text = UpdateManifest::orderedJSON(samplePayload(), UpdateManifest::signedKeys());
    const QString unpadded = signer.sign(text);
    ASSERT_NE(unpadded.size() % 4, 0);
    QString padded = unpadded;
    while (padded.size() % 4 != 0) {
        padded += '=';
    }
    EXPECT_TRUE(UpdateManifest::verifySignature(text, unpadded, signer.publicKeyHex()));
    EXPECT_TRUE(UpdateManifest::verifySignature(text, padded, signer.publicKeyHex()));
    EXPECT_FALSE(UpdateManifest::verifySignature(text + " ", unpadded, signer.publicKeyHex()));
    EXPECT_FALSE(UpdateManifest::verifySignature(text, unpadded.left(20), signer.publicKeyHex()));
    EXPECT_FALSE(UpdateManifest::verifySignature(text, "!!not base64!!", signer.publicKeyHex()));
    // The default build key is all zeros: it must refuse everything.
    EXPECT_FALSE(UpdateManifest::verifySignature(text, unpadded, QString(64, '0')));
    EXPECT_FALSE(UpdateManifest::verifySignature(text, unpadded, signer.publicKeyHex().left(63)));
    EXPECT_FALSE(UpdateManifest::verifySignature(text, unpadded, signer.publicKeyHex().left(62)));
}

TEST_F(UpdateManifestTest, AcceptsASignedReleaseWithTopLevelNotes) {
    QJsonObject payload = samplePayload();
    payload.insert("notes", "payload notes are not the release notes");
    const QByteArray body =
        signer.response(payload, {{"notes", "修复"}, {"notesEn", "Fixes"}, {"extra", 1}});
    const UpdateState state =
        UpdateManifest::evaluateResponse(body, signer.publicKeyHex(), kRunning);
    ASSERT_EQ(state.kind, UpdateState::Kind::available) << state.text.toStdString();
    EXPECT_EQ(state.release.version, "1.0.1");
    EXPECT_EQ(state.release.size, 1234);
    EXPECT_EQ(state.release.sha256, "ab12");
    EXPECT_EQ(state.release.url, QUrl("https://example.invalid/Clackwave.dmg"));
    EXPECT_EQ(state.release.notes, QString::fromUtf8("修复"));
    EXPECT_EQ(state.release.notesEn, "Fixes");
    EXPECT_EQ(state.release.payloadJSON,
              UpdateManifest::orderedJSON(payload, UpdateManifest::signedKeys()));
}

TEST_F(UpdateManifestTest, MissingNotesAreEmpty) {
    const QByteArray body = signer.response(samplePayload(), {{"notes", 3}});
    const UpdateState state =
        UpdateManifest::evaluateResponse(body, signer.publicKeyHex(), kRunning);
    ASSERT_EQ(state.kind, UpdateState::Kind::available);
    EXPECT_EQ(state.release.notes, "");
    EXPECT_EQ(state.release.notesEn, "");
}

TEST_F(UpdateManifestTest, ReorderedAndExtraPayloadMembersStillVerify) {
    const QByteArray body = R"({"sig":"SIG","payload":{"pubDate":"2026-12-01","extra":[1],
        "url":"https://example.invalid/Clackwave.dmg","sha256":"ab12","size":1234,"minOS":"12",
        "build":42,"version":"1.0.1","platform":"linux"},"hasUpdate":true})";
    const QString sig =
        signer.sign(UpdateManifest::orderedJSON(samplePayload(), UpdateManifest::signedKeys()));
    const UpdateState state = UpdateManifest::evaluateResponse(
        QByteArray(body).replace("SIG", sig.toLatin1()), signer.publicKeyHex(), kRunning);
    EXPECT_EQ(state.kind, UpdateState::Kind::available) << state.text.toStdString();
}

TEST_F(UpdateManifestTest, EveryFailureGetsItsText) {
    const QString malformed = "Malformed update response";
    const QString incomplete = "Incomplete update info";
    const QString badSignature = QString::fromUtf8("Update signature invalid — refused");
    auto withPayload = [&](const std::function<void(QJsonObject&)>& change) {
        QJsonObject payload = samplePayload();
        change(payload);
        return signer.response(payload);
    };
    struct Case {
        const char* name;
        QByteArray body;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"an array", "[1,2]", malformed},
        {"hasUpdate missing", R"({"payload":{},"sig":""})", malformed},
        {"hasUpdate not a Boolean", R"({"hasUpdate":1,"payload":{},"sig":""})", malformed},
        {"no update but no payload", R"({"hasUpdate":false,"sig":""})", malformed},
        {"no update but no sig", R"({"hasUpdate":false,"payload":{}})", malformed},
        {"payload not an object", R"({"hasUpdate":true,"payload":"x","sig":""})", malformed},
        {"sig not a text", R"({"hasUpdate":true,"payload":{},"sig":5})", malformed},
        {"signature over other text",
         QByteArray(signer.response(samplePayload())).replace("1.0.1", "6.6.6"), badSignature},
        {"no signature at all", R"({"hasUpdate":true,"payload":{"version":"1"},"sig":""})",
         badSignature},
        {"plain http", withPayload([](QJsonObject& p) { p["url"] = "http://example.invalid/a"; }),
         incomplete},
        {"size missing", withPayload([](QJsonObject& p) { p.remove("size"); }), incomplete},
        {"size as text", withPayload([](QJsonObject& p) { p["size"] = "12"; }), incomplete},
        {"size with a fraction", withPayload([](QJsonObject& p) { p["size"] = 1.5; }), incomplete},
        {"version as number", withPayload([](QJsonObject& p) { p["version"] = 2; }), incomplete},
        {"sha256 missing", withPayload([](QJsonObject& p) { p.remove("sha256"); }), incomplete},
        {"url that does not parse",
         withPayload([](QJsonObject& p) { p["url"] = "https://exa mple/%zz"; }), incomplete},
        {"empty url", withPayload([](QJsonObject& p) { p["url"] = ""; }), incomplete},
    };
    for (const Case& c : cases) {
        const UpdateState state =
            UpdateManifest::evaluateResponse(c.body, signer.publicKeyHex(), kRunning);
        EXPECT_EQ(state, UpdateState::failed(c.expected))
            << c.name << ": " << state.text.toStdString();
    }
}

TEST_F(UpdateManifestTest, NoUpdateAndParseErrors) {
    EXPECT_EQ(UpdateManifest::evaluateResponse(R"({"hasUpdate":false,"payload":{},"sig":""})",
                                               signer.publicKeyHex(), kRunning),
              UpdateState::upToDate());
    const UpdateState notJson =
        UpdateManifest::evaluateResponse("<html>", signer.publicKeyHex(), kRunning);
    EXPECT_EQ(notJson.kind, UpdateState::Kind::failed);
    EXPECT_FALSE(notJson.text.isEmpty());
    EXPECT_NE(notJson.text, "Malformed update response");
}

TEST(UpdateVersionOrder, ComparesNumbersPartByPart) {
    struct Case {
        const char* offered;
        const char* running;
        bool newer;
    };
    const std::vector<Case> cases = {
        {"1.0.1", "1.0.0", true},      {"1.0.0", "1.0.0", false},
        {"1.0.0", "1.0.1", false},     {"1.10", "1.9", true},
        {"1.9", "1.10", false},        {"10.0", "9.9.9", true},
        {"1.0.0", "1.0", false},       {"1.0.1", "1.0", true},
        {"2", "1.99.99", true},        {"1.2.3-beta", "1.2.2", true},
        {"1.2.3", "1.2.3-dev", false}, {"99999999999999999999999", "1", true},
        {"", "0.0.1", false},          {"abc", "0.0.0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateManifest::isNewerVersion(c.offered, c.running), c.newer)
            << c.offered << " against " << c.running;
    }
}

TEST_F(UpdateManifestTest, ChineseTexts) {
    AppLanguage::overrideForTesting(true);
    EXPECT_EQ(UpdateManifest::evaluateResponse("[]", signer.publicKeyHex(), kRunning).text,
              QString::fromUtf8("更新信息格式异常"));
    QJsonObject payload = samplePayload();
    payload["url"] = "http://example.invalid/a";
    EXPECT_EQ(
        UpdateManifest::evaluateResponse(signer.response(payload), signer.publicKeyHex(), kRunning)
            .text,
        QString::fromUtf8("更新信息不完整"));
    EXPECT_EQ(
        UpdateManifest::evaluateResponse(signer.response(payload), QString(64, '0'), kRunning).text,
        QString::fromUtf8("更新签名校验失败，已拒绝"));
    AppLanguage::overrideForTesting(false);
}

}  // namespace
