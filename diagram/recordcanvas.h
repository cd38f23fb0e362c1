#pragma once
// A canvas that keeps every drawing call instead of painting, so that tests
// can check what is drawn where. Text is measured with fixed sizes.

#include <QList>
#include <QPoint>
#include <QString>
#include <vector>

#include "diagram/canvas.h"

class RecordingCanvas : public Canvas {
 public:
  enum class Op { FillClip, Line, Polyline, Polygon, Rectangle, Ellipse, Arc, Text };
  struct Item {
    Op op;
    std::vector<QPoint> points;
    QString text;
    CanvasPen pen;
    CanvasBrush brush;
    QString fontFamily;
    std::int32_t color = 0;  // FillClip colour, or the font colour of a text
  };

  explicit RecordingCanvas(CanvasTarget target = CanvasTarget::Screen) : target_(target) {}

  // Text metrics: `charWidth` per character, `textHeight` per line.
  int charWidth = 6;
  int textHeight = 12;

  CanvasTarget Target() const override { return target_; }
  void SetScreenMapping(int originX, int originY) override {
    mappingOrigin = QPoint(originX, originY);
    printerMapping = false;
  }
  void SetPrinterMapping() override { printerMapping = true; }

  void SetPen(const CanvasPen& pen) override { pen_ = pen; }
  CanvasPen Pen() const override { return pen_; }
  void SetBrush(const CanvasBrush& brush) override { brush_ = brush; }
  CanvasBrush Brush() const override { return brush_; }
  void SetFont(const CanvasFont& font) override { font_ = font; }
  CanvasFont Font() const override { return font_; }

  void FillClip(std::int32_t color) override { add(Op::FillClip, {}).color = color; }
  void Line(QPoint p1, QPoint p2) override { add(Op::Line, {p1, p2}); }
  void Polyline(std::span<const QPoint> pts) override {
    add(Op::Polyline, std::vector<QPoint>(pts.begin(), pts.end()));
  }
  void Polygon(std::span<const QPoint> pts) override {
    add(Op::Polygon, std::vector<QPoint>(pts.begin(), pts.end()));
  }
  void Rectangle(QPoint p1, QPoint p2) override { add(Op::Rectangle, {p1, p2}); }
  void Ellipse(QPoint p1, QPoint p2) override { add(Op::Ellipse, {p1, p2}); }
  void Arc(QPoint p1, QPoint p2, QPoint s, QPoint e) override { add(Op::Arc, {p1, p2, s, e}); }
  void TextOut(QPoint p, const QString& text) override {
    Item& it = add(Op::Text, {p});
    it.text = text;
    it.color = font_.Color;
  }
  int TextWidth(const QString& text) override { return charWidth * int(text.size()); }
  int TextHeight(const QString&) override { return textHeight; }

  // Items of one kind, in drawing order.
  std::vector<const Item*> of(Op op) const {
    std::vector<const Item*> r;
    for (const Item& it : items)
      if (it.op == op) r.push_back(&it);
    return r;
  }
  // The first text item with this text, or null.
  const Item* text(const QString& t) const {
    for (const Item& it : items)
      if (it.op == Op::Text && it.text == t) return &it;
    return nullptr;
  }

  std::vector<Item> items;
  QPoint mappingOrigin;
  bool printerMapping = false;

 private:
  Item& add(Op op, std::vector<QPoint> pts) {
    items.push_back(Item{op, std::move(pts), QString(), pen_, brush_, font_.Font.family(), 0});
    return items.back();
  }

  CanvasTarget target_;
  CanvasPen pen_;
  CanvasBrush brush_;
  CanvasFont font_;
};
