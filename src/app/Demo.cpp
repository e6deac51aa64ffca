#include "app/Demo.h"

#include <QTemporaryDir>
#include <QThread>

namespace lumaret {

Demo::Demo() = default;
Demo::~Demo() = default;

bool Demo::start(QString* error)
{
    *error = QStringLiteral("the simulated router is not built in yet");
    return false;
}

QString Demo::configDir() const { return dir_ ? dir_->path() + QLatin1Char('/') : QString(); }

} // namespace lumaret
