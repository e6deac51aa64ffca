// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Line report...": which recording, which stretch of it, and whether as one
// PDF for the support desk or as a folder of the data behind it. It only
// asks; the window writes the report.

#include "core/DateTime.h"
#include "recording/RecordingTypes.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QRadioButton;

namespace lumaret {

struct LineReportChoice {
    std::int64_t recordingId = 0;
    DateTime from = 0.0;
    DateTime to = 0.0;
    bool folder = false;
};

class LineReportDialog : public QDialog {
    Q_OBJECT
public:
    // recordings newest first; current: the one being recorded now, chosen
    // first (else the newest).
    LineReportDialog(std::vector<RecordingInfo> recordings, std::optional<std::int64_t> current,
                     QWidget* parent);

    LineReportChoice choice() const;
    QComboBox* recordingBox() const { return recording_; }
    QDateTimeEdit* fromEdit() const { return from_; }
    QDateTimeEdit* toEdit() const { return to_; }
    QRadioButton* folderButton() const { return folder_; }

private:
    void recordingChosen();
    void spanEdited();

    std::vector<RecordingInfo> recordings_;
    std::optional<std::int64_t> current_;
    QComboBox* recording_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QLabel* spanNote_ = nullptr;
    QRadioButton* pdf_ = nullptr;
    QRadioButton* folder_ = nullptr;
};

} // namespace lumaret
