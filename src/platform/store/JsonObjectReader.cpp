#include "platform/store/JsonObjectReader.h"

#include <yajl/yajl_parse.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace JsonObjectReader {

namespace {

// strtod in the C locale whatever the process's locale is (a German one reads "0,7").
double parseDouble(const char* text) {
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", locale_t{});
    return ::strtod_l(text, nullptr, cLocale);
}

// Builds the value tree from the parser's events, without recursion: the text can nest far deeper
// than any stack.
class TreeBuilder {
  public:
    std::optional<QJsonValue> root;
    int refused = 0;

    int scalar(QJsonValue value) {
        if (m_skipping == 0) {
            add(std::move(value));
        }
        return 1;
    }

    int number(const char* text, size_t length) {
        if (m_skipping > 0) {
            return 1;
        }
        const std::string_view digits(text, length);
        if (digits.find_first_of(".eE") == std::string_view::npos) {
            qint64 whole = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + length, whole);
            if (error == std::errc() && end == digits.data() + length) {
                add(QJsonValue(whole));
                return 1;
            }
        }
        // Whole numbers past 64 bits read as doubles, as Qt reads them; past a double's range
        // there is no number to hold.
        const double number = parseDouble(std::string(digits).c_str());
        if (std::isfinite(number)) {
            add(QJsonValue(number));
        } else {
            ++refused;
            add(QJsonValue(QJsonValue::Null));
        }
        return 1;
    }

    int key(const unsigned char* text, size_t length) {
        if (m_skipping == 0) {
            m_levels.back().key = utf8(text, length);
        }
        return 1;
    }

    int open(bool isObject) {
        if (m_skipping > 0 || static_cast<int>(m_levels.size()) >= kMaxDepth) {
            if (m_skipping++ == 0) {
                ++refused;
            }
            return 1;
        }
        m_levels.push_back({isObject, {}, {}, {}});
        return 1;
    }

    int close() {
        if (m_skipping > 0) {
            if (--m_skipping == 0) {
                add(QJsonValue(QJsonValue::Null));
            }
            return 1;
        }
        Level level = std::move(m_levels.back());
        m_levels.pop_back();
        if (level.isObject) {
            add(object(std::move(level.members)));
        } else {
            add(level.items);
        }
        return 1;
    }

    static QString utf8(const unsigned char* text, size_t length) {
        return QString::fromUtf8(reinterpret_cast<const char*>(text),
                                 static_cast<qsizetype>(length));
    }

  private:
    struct Level {
        bool isObject = true;
        std::vector<std::pair<QString, QJsonValue>> members;
        QJsonArray items;
        QString key;
    };

    // Members sorted first, so that each lands at the end of Qt's sorted object; of two equal
    // keys the later one wins.
    static QJsonObject object(std::vector<std::pair<QString, QJsonValue>> members) {
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QJsonObject result;
        for (auto& [name, value] : members) {
            result.insert(name, value);
        }
        return result;
    }

    void add(QJsonValue value) {
        if (m_levels.empty()) {
            root = std::move(value);
            return;
        }
        Level& top = m_levels.back();
        if (top.isObject) {
            top.members.emplace_back(std::move(top.key), std::move(value));
        } else {
            top.items.append(value);
        }
    }

    std::vector<Level> m_levels;
    // Depth inside a value nested too deep, which is read past and kept as null.
    int m_skipping = 0;
};

TreeBuilder& builder(void* context) {
    return *static_cast<TreeBuilder*>(context);
}

const yajl_callbacks kCallbacks = {
    [](void* c) { return builder(c).scalar(QJsonValue(QJsonValue::Null)); },
    [](void* c, int value) { return builder(c).scalar(QJsonValue(value != 0)); },
    nullptr,
    nullptr,
    // With this one present the parser hands every number over as text and converts none.
    [](void* c, const char* text, size_t length) { return builder(c).number(text, length); },
    [](void* c, const unsigned char* text, size_t length) {
        return builder(c).scalar(QJsonValue(TreeBuilder::utf8(text, length)));
    },
    [](void* c) { return builder(c).open(true); },
    [](void* c, const unsigned char* text, size_t length) { return builder(c).key(text, length); },
    [](void* c) { return builder(c).close(); },
    [](void* c) { return builder(c).open(false); },
    [](void* c) { return builder(c).close(); },
};

}  // namespace

std::optional<Result> read(QByteArrayView text) {
    // Qt's reader skips a byte order mark, and editors on some systems write one.
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
    }
    TreeBuilder tree;
    const std::unique_ptr<yajl_handle_t, decltype(&yajl_free)> parser(
        yajl_alloc(&kCallbacks, nullptr, &tree), &yajl_free);
    if (!parser) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (yajl_parse(parser.get(), bytes, static_cast<size_t>(text.size())) != yajl_status_ok ||
        yajl_complete_parse(parser.get()) != yajl_status_ok) {
        // Not quite JSON, but a file Qt's reader has always taken (a raw tab or other control
        // character inside a text, typed by hand) still reads as it did.
        QJsonParseError error{};
        const QJsonDocument lenient = QJsonDocument::fromJson(text.toByteArray(), &error);
        if (error.error == QJsonParseError::NoError && lenient.isObject()) {
            return Result{lenient.object(), 0};
        }
        return std::nullopt;
    }
    if (!tree.root || !tree.root->isObject()) {
        return std::nullopt;
    }
    return Result{tree.root->toObject(), tree.refused};
}

}  // namespace JsonObjectReader
