#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <optional>

// Reads a JSON text whose top level is an object into Qt's JSON types. Every valid JSON text is
// taken, also the ones Qt's own reader refuses whole: a number past the range of a double and a
// value nested deeper than Qt can hold become null where they stood, and are counted, so that
// everything around them still loads. Text that Qt's reader has always taken though it is not
// quite JSON (a raw control character inside a string) is still taken, as Qt reads it.
namespace JsonObjectReader {

// The deepest nesting kept, the top-level object being 1: as deep as Qt itself goes.
constexpr int kMaxDepth = 1024;

struct Result {
    QJsonObject object;
    // Values that became null.
    int refusedValues = 0;
};

// Nothing when the text is not JSON or its top level is not an object.
std::optional<Result> read(QByteArrayView text);

}  // namespace JsonObjectReader
