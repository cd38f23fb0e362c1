#pragma once
// A model for print tests: a circle stage drawn on the diagram, a PDE
// stage for the listing, and a line element with points of several kinds.

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "diagramfixture.h"

namespace fixture {

inline void FillPrintModel(Model& m) {
  TShablonEllipse& e = AddCircle90(m, 10);
  e.Comment = QStringLiteral("линия Северная");
  m.ZashitaList.back()->Name = QStringLiteral("ДЗ-1");
  m.AddZashita(QStringLiteral("ДЗ-2"), QStringLiteral("2"), NewShablon(KindPDE));
  m.FlagAT = FlagATVL;
  ShowPoint(m, KindNagrVL, 0, 30, 5).Comment = QStringLiteral("зимний максимум");
  static_cast<TZamerNagrVL*>(m.Zameri.At(KindNagrVL, 0))->U = 110;
  ShowPoint(m, KindKZ, 1, 4, 6);
  ShowPoint(m, KindAhK, 0, -3, 2).Comment = QStringLiteral("качания");
  static_cast<TZamerAhK*>(m.Zameri.At(KindAhK, 0))->T = 0.5f;
}

// A4 writer in a temporary folder, at a low resolution to stay quick.
inline void SetUpWriter(QPdfWriter& w) {
  w.setResolution(300);
  w.setPageSize(QPageSize(QPageSize::A4));
  w.setPageMargins(QMarginsF(20, 10, 10, 10), QPageLayout::Millimeter);
}

inline int PdfPageCount(const QByteArray& pdf) {
  int n = 0;
  auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))
                .globalMatch(QString::fromLatin1(pdf));
  while (it.hasNext()) {
    it.next();
    ++n;
  }
  return n;
}

// The text of a PDF's pages through pdftotext (poppler-utils); a null string
// when the tool is missing.
inline QString PdfText(const QString& file, int first = 0, int last = 0) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) return QString();
  QStringList args;
  if (first > 0) args << QStringLiteral("-f") << QString::number(first);
  if (last > 0) args << QStringLiteral("-l") << QString::number(last);
  args << file << QStringLiteral("-");
  QProcess p;
  p.start(tool, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace fixture
