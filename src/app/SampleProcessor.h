#pragma once
// Applies one sample's replies to the window: the "Telnet data" views, the
// parsers' results on labels and charts, and the parsers' carried state with
// its resets.

#include "core/DateTime.h"
#include "sampling/Exchange.h"

namespace lumaret {

class MainWindow;

class SampleProcessor {
public:
    explicit SampleProcessor(MainWindow& window);

    // The parse step of one usable sample; returns 0 or 7.
    int process(Exchange& ex, bool afterGap, DateTime sampleTime);

    void zeroGraphs(bool repeat);
    void resetForNewRecording(DateTime now);
    void resetPreviousCounters(bool bitswapsOnly);
    void setLastSampleTime(DateTime t);

private:
    MainWindow& w_;
    DateTime lastSampleTime_ = 0;
};

} // namespace lumaret
