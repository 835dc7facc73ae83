#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "update/UpdateState.h"

// The update service's answer, read and checked without any network: the canonical manifest
// text that the signature covers, the signature check, and the outcome of a whole response.
namespace UpdateManifest {

// The signed members, in the order the signer writes them.
const QStringList& signedKeys();

// The canonical text: members in the given order, texts with only backslash and quote escaped,
// numbers in plain decimal (true and false as 1 and 0), objects, arrays and null left out.
QString orderedJSON(const QJsonObject& dictionary, const QStringList& keys);

// Whether the base64url signature (padded or not) is a valid Ed25519 signature of the UTF-8
// bytes of jsonBody under the public key given as 64 hexadecimal characters.
bool verifySignature(const QString& jsonBody, const QString& sigBase64URL,
                     const QString& publicKeyHex);

// A response body with status 200 turned into the state it leads to: upToDate, available with
// a verified release, or failed with the user's message. A signed release that is not newer than
// `runningVersion` is no update: an old answer replayed must not take the user back.
UpdateState evaluateResponse(const QByteArray& body, const QString& publicKeyHex,
                             const QString& runningVersion);

// Whether `offered` is a later version than `running`, comparing the numbers between the dots
// one by one ("1.10" after "1.9"); a missing number counts as 0, and text after the digits of a
// number ("3-beta", "0-dev") is ignored.
bool isNewerVersion(const QString& offered, const QString& running);

// The message for an answer that is not a well-formed update response.
QString malformedResponse();

}  // namespace UpdateManifest
