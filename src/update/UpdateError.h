#pragma once

#include <QString>

// Why a download or an installation stopped. errorDescription() is the text the user sees.
class UpdateError {
  public:
    enum class Kind { download, install, needAdmin };

    static UpdateError download(QString text) { return {Kind::download, std::move(text)}; }
    static UpdateError install(QString text) { return {Kind::install, std::move(text)}; }
    static UpdateError needAdmin() { return {Kind::needAdmin, {}}; }

    Kind kind() const { return m_kind; }
    QString errorDescription() const;

  private:
    UpdateError(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

    Kind m_kind;
    QString m_text;
};
