// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data and property rules of the per-tone curve chart (SNR per tone, QLN,
// Hlog). Setters return true when the stored value changed; those the
// picture shows then ask for a repaint.

#include "charts/ChartTypes.h"
#include "core/Colour.h"

#include <QSize>
#include <QString>
#include <array>

namespace lumaret {

enum class GraphType { gtQLN, gtHLog, gtSNR, gtBitswap };
enum class DSLAMType { dslNone, dslHuawei, dslECI };

class LinediagChartModel : public ChartModelNotifier {
public:
    // Values. No repaint; showData commits a complete set and repaints.
    void setValue(int tone, float value);
    float value(int tone) const { return values_[static_cast<std::size_t>(clampTone(tone))]; }
    void setUpBand(int index, int tone) { ToneBands::setEntry(bands_.up, index, tone); }
    void setDownBand(int index, int tone) { ToneBands::setEntry(bands_.down, index, tone); }
    const ToneBands& bands() const { return bands_; }
    void showData(int lastTone);
    bool hasData() const { return hasData_; }

    // The curve breaks at values the modem uses for "not measured".
    bool isValid(float v) const;
    Colour bandColour(int tone) const;
    // Colour of the segment ending at tone: Huawei exchanges report QLN and
    // Hlog on a scale where the band split means nothing, so those are drawn
    // in one colour.
    Colour segmentColour(int tone) const;
    // Tones per 50-pixel division.
    int tonesPerDivision() const;
    // Tones the plot has room for from FirstTone at the current size.
    int visibleTones() const;
    // Scrolling by 5 tones a step, towards tone 0 (direction > 0) or
    // towards the end, which it stops at once the last tone is in view.
    // True when FirstTone moved.
    bool scrollStep(int direction);
    // The view that ends at the last tone (End).
    bool scrollToEnd();

    bool setSize(QSize size);
    QSize size() const { return size_; }

    bool setGraphType(GraphType t);
    bool setXOffset(int v);
    bool setYOffset(int v);
    bool setYMin(int v);
    bool setYMax(int v);
    bool setToneIncrement(int v) { return repaintIf(store(toneIncrement_, v)); }
    bool setFirstTone(int v) { return repaintIf(store(firstTone_, clampTone(v))); }
    bool setLastTone(int v) { return repaintIf(store(lastTone_, clampTone(v))); }
    bool setUpColour(Colour c) { return repaintIf(store(upColour_, c)); }
    bool setDownColour(Colour c) { return repaintIf(store(downColour_, c)); }
    bool setOtherColour(Colour c) { return repaintIf(store(otherColour_, c)); }
    bool setLinediagchartColour(Colour c) { return repaintIf(store(linediagchartColour_, c)); }
    bool setGraphThickness(int v) { return repaintIf(store(graphThickness_, v)); }
    bool setExpanded(bool v) { return repaintIf(store(expanded_, v)); }
    bool setDSLAMType(DSLAMType t) { return repaintIf(store(dslamType_, t)); }
    bool setVersionString(const QString& v) { return repaintIf(store(versionString_, v)); }
    // The brush repaints, the pen does not.
    bool setBrushColour(Colour c);
    bool setPen(ChartPen pen);
    bool setWindowColour(Colour c) { return repaintIf(store(windowColour_, c)); }

    GraphType graphType() const { return graphType_; }
    int xOffset() const { return xOffset_; }
    int yOffset() const { return yOffset_; }
    int yMin() const { return yMin_; }
    int yMax() const { return yMax_; }
    int yIncrement() const { return yIncrement_; }
    int firstTone() const { return firstTone_; }
    int lastTone() const { return lastTone_; }
    int toneIncrement() const { return toneIncrement_; }
    int maxTone() const { return maxTone_; }
    Colour upColour() const { return upColour_; }
    Colour downColour() const { return downColour_; }
    Colour otherColour() const { return otherColour_; }
    Colour linediagchartColour() const { return linediagchartColour_; }
    Colour brushColour() const { return brushColour_; }
    Colour windowColour() const { return windowColour_; }
    ChartPen pen() const { return pen_; }
    int graphThickness() const { return graphThickness_; }
    bool expanded() const { return expanded_; }
    DSLAMType dslamType() const { return dslamType_; }
    const QString& versionString() const { return versionString_; }

    // Written by the drawing.
    void setView(int yIncrement, int maxTone);

private:
    std::array<float, kChartToneCount> values_{};
    ToneBands bands_;
    QSize size_{200, 150};
    bool hasData_ = false;
    GraphType graphType_ = GraphType::gtQLN;
    int xOffset_ = 50;
    int yOffset_ = 40;
    int yMin_ = 0;
    int yMax_ = 100;
    int yIncrement_ = 20;
    int firstTone_ = 0;
    int lastTone_ = 0;
    int toneIncrement_ = 0;
    int maxTone_ = 0;
    Colour upColour_ = kUpColourDefault;
    Colour downColour_ = kDownColourDefault;
    Colour otherColour_ = kOtherColourDefault;
    Colour linediagchartColour_ = kBlack;
    Colour brushColour_ = kWhite;
    Colour windowColour_ = kWhite;
    ChartPen pen_;
    int graphThickness_ = 1;
    bool expanded_ = false;
    DSLAMType dslamType_ = DSLAMType::dslNone;
    QString versionString_;
};

// Y range a GraphType brings with it.
struct GraphRange {
    int yMin;
    int yMax;
};
GraphRange graphRange(GraphType t);
QString graphTitle(GraphType t);

} // namespace lumaret
