#pragma once
// What one routersim process pretends to be: the login style, the line on the
// far side of the modem, and the misbehaviour it shows on request.

#include <QString>

#include <cstdint>
#include <optional>

namespace lumaret::sim {

enum class LoginStyle { Broadcom, Thomson, Special };
enum class LineKind { Adsl, Adsl2Plus, Vdsl2 };
enum class Fault { None, NoShowtime, ShortStats, Slow, Stall, Flood, Drop, Refuse, Garbage };

struct SimOptions {
    quint16 port = 0;
    LoginStyle style = LoginStyle::Broadcom;
    LineKind line = LineKind::Vdsl2;
    bool secondStage = false;
    bool crlf = false; // Thomson always uses CR LF
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    QString prefix = QStringLiteral("xdslctl");
    QString replayDir;
    Fault fault = Fault::None;
    QString logFile;
    double retrainSeconds = 5.0;
    std::uint32_t seed = 1;
};

std::optional<LoginStyle> parseStyle(const QString& text);
std::optional<LineKind> parseLine(const QString& text);
std::optional<Fault> parseFault(const QString& text);

} // namespace lumaret::sim
