/*
 * Each draw call becomes one Recorded entry at the end of drawn, so the vector keeps the calls in
 * the order they were made and nothing reaches a screen. The two queries walk that vector and
 * return copies, which stay valid when more is drawn later.
 */
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <vector>

#include "monitor/RecorderChart.h"

namespace recordertest {

// A painter that keeps what it was asked to draw.
struct Recorded {
    enum Kind { Fill, Line, Marker, Text } kind;
    ChartPicture picture;
    // A fill keeps its top left and bottom right corners here, a line its two ends; a marker or a
    // text has one point, stored in both.
    QPointF a, b;
    int radius = 0;
    QColor colour;
    QString text;
    // Meaningful for Line entries alone; the other kinds carry Trace as a filler, just as anchor
    // is TopLeft for anything but Text.
    ChartLine line = ChartLine::Trace;
    ChartText anchor = ChartText::TopLeft;
};

class RecordingPainter : public ChartPainter {
public:
    void fill(ChartPicture p, const QRectF& area, const QColor& c) override {
        // The braces fill Recorded by position, so a field added or moved there needs the same
        // change in all four calls.
        drawn.push_back({Recorded::Fill,
                         p,
                         area.topLeft(),
                         area.bottomRight(),
                         0,
                         c,
                         {},
                         ChartLine::Trace,
                         ChartText::TopLeft});
    }
    void line(ChartPicture p, QPointF from, QPointF to, const QColor& c, ChartLine kind) override {
        drawn.push_back({Recorded::Line, p, from, to, 0, c, {}, kind, ChartText::TopLeft});
    }
    void marker(ChartPicture p, QPointF centre, int radius, const QColor& c) override {
        drawn.push_back(
            {Recorded::Marker, p, centre, centre, radius, c, {}, ChartLine::Trace, ChartText::TopLeft});
    }
    void text(ChartPicture p, QPointF at, const QString& t, const QColor& c, ChartText anchor) override {
        drawn.push_back({Recorded::Text, p, at, at, 0, c, t, ChartLine::Trace, anchor});
    }
    // What was drawn of `kind` in `colour` on `picture`.
    std::vector<Recorded> of(Recorded::Kind kind, const QColor& colour,
                             ChartPicture picture = ChartPicture::Traces) const {
        // QColor equality includes alpha, so a translucent shade does not match its opaque one.
        std::vector<Recorded> out;
        for (const Recorded& r : drawn)
            if (r.kind == kind && r.colour == colour && r.picture == picture) out.push_back(r);
        return out;
    }
    std::vector<Recorded> texts() const {
        std::vector<Recorded> out;
        for (const Recorded& r : drawn)
            if (r.kind == Recorded::Text) out.push_back(r);
        return out;
    }
    // Nothing here empties it: a second drawing pass is appended to the first.
    std::vector<Recorded> drawn;
};

}  // namespace recordertest
