// Any bytes as a settings file, on memory: the file around them is the replace's business, not
// the format's. Loading and writing back must settle after one round and keep a value written
// in the first round; text that does not decode is left alone.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "runtime/ini_model.h"
#include "runtime/text_codec.h"

namespace {

// One load and write-back as the settings file has them; false when the text does not decode.
bool RoundTrip(QByteArrayView bytes, int* value, QByteArray* written) {
  const DecodedText decoded = DecodeText(bytes);
  if (!decoded.valid) return false;
  TIniModel ini = TIniModel::Parse(decoded.text);
  for (const char* key : {"X", "Y", "W", "H"}) ini.ReadInteger("Form", key, 0);
  const int read = ini.ReadInteger("Form", "X", ~*value);
  if (read != *value) ini.WriteInteger("Form", "X", *value);
  *value = read;
  *written = EncodeText(ini.Text(), decoded.encoding);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView input(data, static_cast<qsizetype>(size));
  const int value = static_cast<int>(static_cast<uint32_t>(size) * 2654435761u);

  int first_value = value;
  QByteArray first;
  if (!RoundTrip(input, &first_value, &first)) return 0;

  int second_value = value;
  QByteArray second;
  if (!RoundTrip(first, &second_value, &second)) abort();
  if (second_value != value) abort();
  if (second != first) abort();
  return 0;
}
