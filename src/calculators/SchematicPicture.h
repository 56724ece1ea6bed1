// The line drawings of the Tuner and Feeder pages: the set-up (source,
// tuner, feeder, antenna or load) and the network of the design.
#pragma once

#include <QWidget>

class SchematicPicture : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        TunerAntenna,      // source, tuner, antenna
        TunerFeedAntenna,  // source, tuner, feed line, antenna
        TunerLoad,         // source, tuner, load impedance
        NoNetwork,         // a straight connection
        LLoadShunt,        // series element, shunt across the load side
        LInputShunt,       // shunt across the input side, series element
        Pi,                // shunt, series, shunt
        T,                 // series, shunt, series
        FeedLineAntenna,   // feed line, transformer, antenna
        FeedLineLoad,      // feed line, transformer, load impedance
    };

    SchematicPicture(Kind kind, QWidget* parent = nullptr);
    Kind PictureKind() const { return kind_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
};
