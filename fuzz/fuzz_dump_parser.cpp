// A channel dump as it may arrive: the first bytes pick the model, the channel and the keyboard
// layout; the rest is cut into pieces at each 0xFF byte, as timing cuts a real dump.
#include "FuzzInput.h"
#include "catalog/ModelCatalog.h"
#include "device/DumpParser.h"
#include "keys/KeyCatalog.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const QList<qv::ModelDescription> &models = qv::ModelCatalog::all();
    const qv::ModelDescription &model = models.at(data[0] % models.size());
    const int channel = data[1] % std::max<qsizetype>(1, model.channels.size()); // as ChannelReader asks
    const int layout = data[2] % 4;
    const int codeSpace = int(model.codeSpace);
    qv::DumpParser parser(model, channel, qv::KeyCatalog::codes(codeSpace), qv::KeyCatalog::labels(layout, codeSpace));
    const QByteArray rest = qv::fuzz::bytes(data + 3, size - 3);
    for (const QByteArray &piece : rest.split('\xff'))
        parser.feed(QString::fromLatin1(piece));
    parser.finish();
    return 0;
}
