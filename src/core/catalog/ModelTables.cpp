// The data of the five models. Slot orders matter: a slot's index is its position in its
// function list, and every key cell address is computed from it.
#include "catalog/ModelCatalog.h"
#include "catalog/ParamTables.h"
#include "catalog/RavoMemoryMap.h"
#include "keys/MacroSlots.h"

namespace qv {

namespace {

using Match = DumpParamRule::Match;

// Both ends are included: numbers(12, 16) gives five names, "12" to "16". A first above last gives
// an empty list.
QStringList numbers(int first, int last)
{
    QStringList list;
    for (int n = first; n <= last; ++n)
        list.append(QString::number(n));
    return list;
}

// Channel parameters of the three-digit dump shared by Tarn and Kiro.
QList<DumpParamRule> stickModelRules()
{
    // Matching on the last two digits lets one rule serve both channel blocks: with bases 100 and
    // 200, the rule for 97 takes mouseVel from 197 and from 297. Rules without a conversion keep
    // the dump value as it comes, 255 included.
    return {
        {Match::Position, 97, QStringLiteral("mouseVel"), ReadConversion::MouseSpeed},
        {Match::Position, 98, QStringLiteral("mode")},
        {Match::Position, 42, QStringLiteral("wheelVel"), ReadConversion::WheelSpeed},
        {Match::Position, 43, QStringLiteral("senseFwd")},
        {Match::Position, 44, QStringLiteral("senseLeft")},
        {Match::Position, 45, QStringLiteral("senseBwd")},
        {Match::Position, 46, QStringLiteral("senseRight")},
        {Match::Position, 47, QStringLiteral("stickMode")},
    };
}

// Device-wide LED cells of Kiro and Morv.
QList<DumpParamRule> ledRules()
{
    // These cells exist once per device, so the whole address is compared. A Position rule for 1
    // would also match 101 and 201. The two colour conversions are opposites: 255 becomes 0 for
    // ledA but 1 for ledB, so they can't be swapped.
    return {
        {Match::Address, 901, QStringLiteral("led"), ReadConversion::LedCondition},
        {Match::Address, 905, QStringLiteral("ledA"), ReadConversion::LedColorA},
        {Match::Address, 906, QStringLiteral("ledB"), ReadConversion::LedColorB},
    };
}

// The params every model starts with. The argument has to agree with the model's codeSpace,
// because both use the same numbers: 0 goes with OneByte, 1 with Extended.
QList<ParamDefault> commonParams(int keyboardLength)
{
    return {{QStringLiteral("channel"), 0},
            {QStringLiteral("keyboard"), 0},
            {QStringLiteral("keyboardLength"), keyboardLength},
            {QStringLiteral("version"), 0}};
}

// The speed defaults equal what the read conversions make of 255: 50 for mouseVel and 0 for
// wheelVel. A three-digit device whose speed cells were never set therefore reads back as these
// initial values.
QList<ParamDefault> stickParams()
{
    return {{QStringLiteral("mode"), 0},      {QStringLiteral("mouseVel"), 50},
            {QStringLiteral("wheelVel"), 0},  {QStringLiteral("rotation"), 0},
            {QStringLiteral("senseFwd"), 4},  {QStringLiteral("senseLeft"), 0},
            {QStringLiteral("senseBwd"), 0},  {QStringLiteral("senseRight"), 0},
            {QStringLiteral("stickMode"), 0}};
}

// Builds the description from scratch on each call. Fields not assigned keep the defaults of
// ModelDescription, here the three-digit family, the one-byte code space and the longer read
// pauses.
ModelDescription tarn()
{
    ModelDescription m;
    m.id = QStringLiteral("qv-tarn");
    m.name = QStringLiteral("Tarn");
    m.screenName = QStringLiteral("TarnView");
    // Gives 22 slots. The numbered names sit one below their number ("1" is index 0, "15" is index
    // 14), "Up" follows at 15 and "Right" ends the list at 21. A name inserted in the middle would
    // shift the cells of every slot after it.
    m.functions = numbers(1, 15)
                  + QStringList{QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("P1"),
                                QStringLiteral("Fwd"), QStringLiteral("Left"), QStringLiteral("Bwd"),
                                QStringLiteral("Right")};
    m.channels = tarnChannel();
    m.params = commonParams(0) + stickParams();
    // rotation is part of a preset, but the dump rules below have no entry for it, so applying
    // them to a channel dump leaves its params value alone.
    m.presetOrder = {QStringLiteral("mode"),     QStringLiteral("senseFwd"),
                     QStringLiteral("senseLeft"), QStringLiteral("senseBwd"),
                     QStringLiteral("senseRight"), QStringLiteral("stickMode"),
                     QStringLiteral("wheelVel"), QStringLiteral("rotation"),
                     QStringLiteral("mouseVel")};
    m.singleValues = {QStringLiteral("version"), QStringLiteral("keyboard")};
    m.dumpParamRules = stickModelRules();
    m.stickAdjustment = true;
    m.stickValueDigits = 3;
    m.minimumFirmware = 4;
    m.firmwarePrefix = QStringLiteral("QV-Tarn-v");
    m.firmwareSuffix = QStringLiteral(".hex");
    m.pictureHeight = 200;
    // The empty key makes this picture serve whatever variant pictureFor is asked about.
    m.pictures = {{QString(), QStringLiteral("asset/tarn/img/tarnKey.png")}};
    // Filled by position: channel, modes, wheelSpeeds, sleep. The last three are all bools, so a
    // swapped pair would still compile and offer the wrong keys.
    m.deviceControlKeys = {DeviceControlKeys::Channel::Toggle, true, false, true};
    m.parameters = tarnParameters();
    return m;
}

// The smallest model: five slots and one channel. Stick adjustment and the device-control keys are
// left at their defaults, which means not offered.
ModelDescription vell()
{
    ModelDescription m;
    m.id = QStringLiteral("qv-vell");
    m.name = QStringLiteral("Vell");
    m.screenName = QStringLiteral("VellView");
    m.functions = numbers(1, 5);
    // With a single entry, channelIndex knows only "A" and dumpRequest returns an empty text for
    // index 1.
    m.channels = {QStringLiteral("A")};
    m.channelChoice = false;
    // No stick parameters are added, so hasParam("mode") is false here, and shared code has to ask
    // before it uses such a key.
    m.params = commonParams(0) + QList<ParamDefault>{{QStringLiteral("wheelVel"), 0}};
    m.presetOrder = {QStringLiteral("wheelVel")};
    m.singleValues = {QStringLiteral("version"), QStringLiteral("keyboard")};
    m.dumpParamRules = {
        {Match::Position, 42, QStringLiteral("wheelVel"), ReadConversion::WheelSpeed}};
    m.completeAfterEveryKey = true;
    m.minimumFirmware = 4;
    m.firmwarePrefix = QStringLiteral("QV-Vell-v");
    m.firmwareSuffix = QStringLiteral(".hex");
    m.pictureHeight = 240;
    m.pictures = {{QString(), QStringLiteral("asset/vell/img/VellKey.jpg")}};
    m.macroSlots = vellMacroAddress();
    m.parameters = vellParameters();
    return m;
}

ModelDescription kiro()
{
    ModelDescription m;
    m.id = QStringLiteral("qv-kiro");
    m.name = QStringLiteral("Kiro");
    m.screenName = QStringLiteral("KiroView");
    // Gives 41 slots, "P2" at index 20 and "Right" at 40. "A" and "B" are slot names here, at 21
    // and 22, and are looked up in a different list from channels of the same name; slotIndex and
    // channelIndex must not be mixed up.
    m.functions = numbers(1, 20)
                  + QStringList{QStringLiteral("P2"), QStringLiteral("A"),  QStringLiteral("B"),
                                QStringLiteral("X"),  QStringLiteral("Y"),  QStringLiteral("Z3"),
                                QStringLiteral("Z2"), QStringLiteral("Z1"), QStringLiteral("Z4"),
                                QStringLiteral("P1"), QStringLiteral("P3"), QStringLiteral("AA"),
                                QStringLiteral("BB"), QStringLiteral("XX"), QStringLiteral("YY"),
                                QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("Fwd"),
                                QStringLiteral("Left"), QStringLiteral("Bwd"), QStringLiteral("Right")};
    m.channels = kiroChannel();
    m.params = commonParams(0) + stickParams()
               + QList<ParamDefault>{{QStringLiteral("led"), 0},
                                     {QStringLiteral("ledA"), 0},
                                     {QStringLiteral("ledB"), 0}};
    // Builds a whole Tarn description just to copy its order, so a change to Tarn's preset lines
    // changes Kiro's too. The LED keys are in params above but not among these lines.
    m.presetOrder = tarn().presetOrder;
    m.singleValues = {QStringLiteral("version"), QStringLiteral("keyboard")};
    // Adds the rotation cell to the rules shared with Tarn. Its conversion leaves two values in
    // params: 255 stays 255 for off, and any other number, 0 included, becomes 1 for on.
    m.dumpParamRules = ledRules()
                       + QList<DumpParamRule>{{Match::Position, 96, QStringLiteral("rotation"),
                                               ReadConversion::Rotation}}
                       + stickModelRules();
    m.completeAfterAllKeyClear = true;
    m.stickAdjustment = true;
    m.stickValueDigits = 3;
    m.minimumFirmware = 28;
    m.firmwarePrefix = QStringLiteral("QV-Kiro-v");
    m.firmwareSuffix = QStringLiteral(".hex");
    m.pictureHeight = 240;
    // There is no entry with an empty key, so pictureFor returns an empty text for a variant other
    // than these two. The keys must equal normalVariant and mirroredVariant, which keep their
    // defaults here.
    m.pictures = {{QStringLiteral("std"), QStringLiteral("asset/kiro/img/KeyStd.png")},
                  {QStringLiteral("flip"), QStringLiteral("asset/kiro/img/KeyFlip.png")}};
    m.macroSlots = kiroMacroAddress();
    m.deviceControlKeys = {DeviceControlKeys::Channel::Toggle, true, false, true};
    m.parameters = kiroParameters();
    return m;
}

ModelDescription morv()
{
    ModelDescription m;
    m.id = QStringLiteral("qv-morv");
    m.name = QStringLiteral("Morv");
    m.screenName = QStringLiteral("MorvView");
    // The 31 slots mix numbered and lettered names, so an index can't be worked out from a number:
    // "4" is index 3 and "5" is index 5, because "P1" sits between them. Look names up with
    // slotIndex instead.
    m.functions = {QStringLiteral("1"),     QStringLiteral("2"),     QStringLiteral("3"),
                   QStringLiteral("4"),     QStringLiteral("P1"),    QStringLiteral("5"),
                   QStringLiteral("6"),     QStringLiteral("7"),     QStringLiteral("8"),
                   QStringLiteral("P2"),    QStringLiteral("9"),     QStringLiteral("10"),
                   QStringLiteral("11"),    QStringLiteral("12"),    QStringLiteral("Z1"),
                   QStringLiteral("13"),    QStringLiteral("14"),    QStringLiteral("15"),
                   QStringLiteral("16"),    QStringLiteral("Z2"),    QStringLiteral("X"),
                   QStringLiteral("Y"),     QStringLiteral("B"),     QStringLiteral("A"),
                   QStringLiteral("P3"),    QStringLiteral("Up1"),   QStringLiteral("Down1"),
                   QStringLiteral("Up2"),   QStringLiteral("Down2"), QStringLiteral("Up3"),
                   QStringLiteral("Down3")};
    m.channels = morvChannel();
    // Lists its three shared keys itself instead of calling stickParams, which would also bring
    // the sense and stickMode keys along with rotation.
    m.params = commonParams(0)
               + QList<ParamDefault>{{QStringLiteral("mode"), 0},
                                     {QStringLiteral("mouseVel"), 50},
                                     {QStringLiteral("wheelVel"), 0},
                                     {QStringLiteral("led"), 0},
                                     {QStringLiteral("ledA"), 0},
                                     {QStringLiteral("ledB"), 0}};
    m.presetOrder = {QStringLiteral("mode"), QStringLiteral("wheelVel"), QStringLiteral("mouseVel")};
    m.singleValues = {QStringLiteral("version"), QStringLiteral("keyboard")};
    m.dumpParamRules =
        ledRules()
        + QList<DumpParamRule>{
            {Match::Position, 97, QStringLiteral("mouseVel"), ReadConversion::MouseSpeed},
            {Match::Position, 42, QStringLiteral("wheelVel"), ReadConversion::WheelSpeed}};
    m.completeAfterAllKeyClear = true;
    // variantFromDirection returns these names, so they have to match the picture keys below:
    // answer 1 gives "lh", and any other answer gives "rh".
    m.normalVariant = QStringLiteral("rh");
    m.mirroredVariant = QStringLiteral("lh");
    m.firmwarePrefix = QStringLiteral("QV-Morv-v");
    m.firmwareSuffix = QStringLiteral(".hex");
    m.pictureHeight = 280;
    m.pictures = {{QStringLiteral("rh"), QStringLiteral("asset/morv/img/KeyRH.png")},
                  {QStringLiteral("lh"), QStringLiteral("asset/morv/img/KeyLH.png")}};
    m.macroSlots = morvMacroAddress();
    // No channel key and no mode keys, but the wheel speeds and sleep, in the field order channel,
    // modes, wheelSpeeds, sleep.
    m.deviceControlKeys = {DeviceControlKeys::Channel::None, false, true, true};
    m.parameters = morvParameters();
    return m;
}

// The one model of the four-digit family. That choice selects RavoMemoryMap and the "channelNN;"
// form of the dump request, so the rules and slot order here must fit that map.
ModelDescription ravo()
{
    ModelDescription m;
    m.id = QStringLiteral("qv-ravo");
    m.name = QStringLiteral("Ravo");
    m.screenName = QStringLiteral("RavoView");
    // Gives 54 slots. "Z2" at index 11 and "Z3" at 17 interrupt the numbers, so "11" is index 10,
    // "12" is index 12 and "17" is index 18. The last four, "Bwd", "Right", "V2" and "V3", take
    // indexes 50 to 53, the ones without modifier cells; a name added before them would move them
    // out of that range.
    m.functions = numbers(1, 11) + QStringList{QStringLiteral("Z2")} + numbers(12, 16)
                  + QStringList{QStringLiteral("Z3")} + numbers(17, 22)
                  + QStringList{QStringLiteral("XX"),    QStringLiteral("P3"),
                                QStringLiteral("AA"),    QStringLiteral("BB"),
                                QStringLiteral("YY"),    QStringLiteral("Z4"),
                                QStringLiteral("Y1"),    QStringLiteral("Y2"),
                                QStringLiteral("Y3"),    QStringLiteral("Y4"),
                                QStringLiteral("P1"),    QStringLiteral("Z1"),
                                QStringLiteral("A"),     QStringLiteral("B"),
                                QStringLiteral("Y"),     QStringLiteral("X"),
                                QStringLiteral("P2"),    QStringLiteral("V1"),
                                QStringLiteral("Up1"),   QStringLiteral("Down1"),
                                QStringLiteral("Up2"),   QStringLiteral("Down2"),
                                QStringLiteral("Up3"),   QStringLiteral("Down3"),
                                QStringLiteral("Fwd"),   QStringLiteral("Left"),
                                QStringLiteral("Bwd"),   QStringLiteral("Right"),
                                QStringLiteral("V2"),    QStringLiteral("V3")};
    m.channels = ravoChannel();
    m.family = AddressFamily::FourDigit;
    m.codeSpace = CodeSpace::Extended;
    // The 1 matches the Extended code space set just above. ledR, ledG and releaseWait occur in no
    // other model's params, and ledA is absent.
    m.params = commonParams(1) + stickParams()
               + QList<ParamDefault>{{QStringLiteral("led"), 0},
                                     {QStringLiteral("ledB"), 0},
                                     {QStringLiteral("ledR"), 0},
                                     {QStringLiteral("ledG"), 0},
                                     {QStringLiteral("releaseWait"), 0}};
    // This order is its own, not Tarn's: the LED lines come right after mode, and senseBwd comes
    // before senseLeft. releaseWait is not among the preset lines.
    m.presetOrder = {QStringLiteral("mode"),     QStringLiteral("led"),
                     QStringLiteral("ledR"),     QStringLiteral("ledG"),
                     QStringLiteral("ledB"),     QStringLiteral("senseFwd"),
                     QStringLiteral("senseBwd"), QStringLiteral("senseLeft"),
                     QStringLiteral("senseRight"), QStringLiteral("stickMode"),
                     QStringLiteral("rotation"), QStringLiteral("mouseVel"),
                     QStringLiteral("wheelVel")};
    m.singleValues = {QStringLiteral("version"), QStringLiteral("releaseWait"),
                      QStringLiteral("keyboard")};
    // Both pauses are a tenth of the defaults, 10 instead of 100 ms and 100 instead of 1000 ms.
    m.singleValuePauseMs = 10;
    m.afterDumpPauseMs = 100;
    const QStringList &offsets = RavoMemoryMap::channelParamKeys();
    // A key's position in the list is its cell offset in the channel block, so the third key, k =
    // 2, is read from the block's first cell + 2. Reordering that list changes which cell each
    // parameter is read from. No conversion is given, so a 255 reaches params unchanged.
    for (int k = 0; k < offsets.size(); ++k)
        m.dumpParamRules.append({Match::ChannelOffset, k, offsets.at(k)});
    m.stickAdjustment = true;
    // One digit more than the other stick models: a value of 75 goes out as "0075" here and as
    // "075" there.
    m.stickValueDigits = 4;
    m.firmwarePrefix = QStringLiteral("QV-Ravo-v");
    // The image is a .bin file, not .hex; version 12 gives "QV-Ravo-v12.bin".
    m.firmwareSuffix = QStringLiteral(".bin");
    m.pictureHeight = 250;
    m.pictures = {{QStringLiteral("std"), QStringLiteral("asset/ravo/img/KeyStd.png")},
                  {QStringLiteral("flip"), QStringLiteral("asset/ravo/img/KeyFlip.png")}};
    m.macroSlots = ravoMacroAddress();
    m.deviceControlKeys = {DeviceControlKeys::Channel::Numbered, true, true, true};
    m.parameters = ravoParameters();
    return m;
}

} // namespace

// Builds the list on the first call and keeps it until the program ends, so pointers from byId and
// find stay valid. The builders must not call back into this function, not even through the array
// functions below, because re-entering the initialisation of a static is undefined behaviour.
const QList<ModelDescription> &ModelCatalog::all()
{
    static const QList<ModelDescription> models = {tarn(), vell(), kiro(), morv(), ravo()};
    return models;
}

// These five pick a model by its position in the list above, not by id. Reordering that list, or
// inserting a model before the end, would silently hand out another model's slots.
const QStringList &arrayTarnFunction() { return ModelCatalog::all().at(0).functions; }
const QStringList &arrayVellFunction() { return ModelCatalog::all().at(1).functions; }
const QStringList &arrayKiroFunction() { return ModelCatalog::all().at(2).functions; }
const QStringList &arrayMorvFunction() { return ModelCatalog::all().at(3).functions; }
const QStringList &arrayRavoFunction() { return ModelCatalog::all().at(4).functions; }

} // namespace qv
