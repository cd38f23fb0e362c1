// libFuzzer target of the results-file reader. Every input is read; an
// accepted one is put into a model, written again, and must then be read
// back and written to the very same text.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "model/rezfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  RezData read;
  QString fault;
  if (!RezFromJson(text, read, fault)) {
    if (fault.isEmpty()) std::abort();  // a refusal always says why
    return 0;
  }
  Model model;
  ApplyRezData(model, std::move(read));
  const QByteArray written = RezToJson(model);
  RezData again;
  if (!RezFromJson(written, again, fault)) std::abort();
  Model second;
  ApplyRezData(second, std::move(again));
  if (RezToJson(second) != written) std::abort();
  return 0;
}
