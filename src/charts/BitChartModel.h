// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data and property rules of the per-tone bar chart (bitloading, bitswaps per
// tone, with the SNR per tone laid over it). Setters return true when the
// stored value changed; those the picture shows then ask for a repaint.
// Nothing here paints.
//
// The tone arrays are fixed at 4096 entries; every tone index is pinned to
// them rather than trusted.

#include "charts/ChartTypes.h"
#include "core/Colour.h"
#include "core/DateTime.h"

#include <QSize>
#include <QString>
#include <array>
#include <functional>

namespace lumaret {

class BitChartModel : public ChartModelNotifier {
public:
    // Width in pixels of a text at font size 8; sizes the left margin when
    // the bits axis grows.
    using TextMeasure = std::function<int(const QString&)>;

    explicit BitChartModel(DateTime created = 0.0);

    // Width of a text at font size 8 with the application font, or 6 pixels
    // per character when no GUI application exists.
    static int defaultMeasure(const QString& text);
    void setTextMeasure(TextMeasure measure);

    // Values. None of these repaint; showData commits a complete set and
    // repaints.
    void setBits(int tone, int value);
    int getBits(int tone) const { return values_[static_cast<std::size_t>(clampTone(tone))]; }
    int getBitswaps(int tone) const { return getBits(tone); }
    void setSnr(int tone, float value);
    float getSnr(int tone) const { return snr_[static_cast<std::size_t>(clampTone(tone))]; }
    void setUpBand(int index, int tone) { ToneBands::setEntry(bands_.up, index, tone); }
    void setDownBand(int index, int tone) { ToneBands::setEntry(bands_.down, index, tone); }
    const ToneBands& bands() const { return bands_; }
    Colour bandColour(int tone) const;

    void showData(int lastTone, DateTime now);
    bool setStartTime(DateTime time);
    int lastTone() const { return lastTone_; }
    DateTime dataTime() const { return dataTime_; }
    DateTime startTime() const { return startTime_; }

    // Control size; the margin rules and MaxTone depend on it. A new size
    // repaints.
    bool setSize(QSize size);
    QSize size() const { return size_; }

    bool setXOffset(int v);
    bool setYOffset(int v);
    bool setYMin(int v);
    bool setYMax(int v);
    bool setYIncrement(int v);
    bool setToneIncrement(int v);
    bool setFirstTone(int v);
    bool setUpColour(Colour c) { return repaintIf(store(upColour_, c)); }
    bool setDownColour(Colour c) { return repaintIf(store(downColour_, c)); }
    bool setOtherColour(Colour c) { return repaintIf(store(otherColour_, c)); }
    bool setSnrColour(Colour c) { return repaintIf(store(snrColour_, c)); }
    bool setBitchartColour(Colour c) { return repaintIf(store(bitchartColour_, c)); }
    bool setExpanded(bool v) { return repaintIf(store(expanded_, v)); }
    bool setDoBitloading(bool v) { return repaintIf(store(doBitloading_, v)); }
    bool setDoSNRpertone(bool v) { return repaintIf(store(doSNRpertone_, v)); }
    bool setBitswap(bool v) { return repaintIf(store(bitswap_, v)); }
    bool setVersionString(const QString& v) { return repaintIf(store(versionString_, v)); }
    // Brush and pen are copied without a repaint.
    bool setBrushColour(Colour c);
    bool setPen(ChartPen pen);
    // Background behind texts (the platform's window colour).
    bool setWindowColour(Colour c) { return repaintIf(store(windowColour_, c)); }

    int xOffset() const { return xOffset_; }
    int yOffset() const { return yOffset_; }
    int yMin() const { return yMin_; }
    int yMax() const { return yMax_; }
    int yIncrement() const { return yIncrement_; }
    int firstTone() const { return firstTone_; }
    int maxTone() const { return maxTone_; }
    int toneIncrement() const { return toneIncrement_; }
    int tonesperpixel() const { return tonesperpixel_; }
    Colour upColour() const { return upColour_; }
    Colour downColour() const { return downColour_; }
    Colour otherColour() const { return otherColour_; }
    Colour snrColour() const { return snrColour_; }
    Colour bitchartColour() const { return bitchartColour_; }
    Colour brushColour() const { return brushColour_; }
    Colour windowColour() const { return windowColour_; }
    ChartPen pen() const { return pen_; }
    bool expanded() const { return expanded_; }
    bool doBitloading() const { return doBitloading_; }
    bool doSNRpertone() const { return doSNRpertone_; }
    bool bitswap() const { return bitswap_; }
    const QString& versionString() const { return versionString_; }

    // The view values the drawing computes; they stay until the next paint.
    void setView(int maxTone, int toneIncrement, int tonesperpixel);

    // Scrolling the expanded and bitswap views: a step moves FirstTone by 5
    // tones, or by 20 on the bitswap chart whose tones are a pixel wide.
    // Towards the end it stops once the view reaches lastToneIndex (the
    // line's highest tone), towards the start at tone 0. True when FirstTone
    // moved.
    int scrollStepTones() const { return bitswap_ ? 20 : 5; }
    bool scrollStep(int direction, int lastToneIndex);
    // The view that ends at lastToneIndex (End).
    bool scrollToEnd(int lastToneIndex);

    // Tone under pixel column x for the tone read-out: three pixels per tone
    // from FirstTone when expanded, else Tonesperpixel tones per column.
    // Always a valid index, even for a click past the last bar.
    int toneAtX(int x, bool expanded) const;
    // The column a tone is drawn in, the inverse of toneAtX: the middle of its
    // bar when expanded. Left of the plot for a tone scrolled out of view.
    int xOfTone(int tone, bool expanded) const;

private:
    void updateMaxTone();
    int tonesInView() const;

    std::array<int, kChartToneCount> values_{};
    std::array<float, kChartToneCount> snr_{};
    ToneBands bands_;
    TextMeasure measure_;
    QSize size_{200, 150};
    int lastTone_ = 0;
    DateTime dataTime_;
    DateTime startTime_ = 0.0;
    int xOffset_ = 40;
    int yOffset_ = 40;
    int yMin_ = 0;
    int yMax_ = 20;
    int yIncrement_ = 2;
    int firstTone_ = 0;
    int maxTone_ = 0;
    int toneIncrement_ = 0;
    int tonesperpixel_ = 0;
    Colour upColour_ = kUpColourDefault;
    Colour downColour_ = kDownColourDefault;
    Colour otherColour_ = kBlack;
    Colour snrColour_ = kBlack;
    Colour bitchartColour_ = kBlack;
    Colour brushColour_ = kWhite;
    Colour windowColour_ = kWhite;
    ChartPen pen_;
    bool expanded_ = false;
    bool doBitloading_ = false;
    bool doSNRpertone_ = false;
    bool bitswap_ = false;
    QString versionString_;
};

} // namespace lumaret
