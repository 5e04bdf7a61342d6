// The parameters of the five models as data: how each is shown, which values it takes and how a
// change is written. The cells come from the memory maps.
#include "catalog/ParamTables.h"

#include "catalog/ChoiceLists.h"
#include "keys/KeyTables.h"

namespace qv {

namespace {

// LED colour cells and the "ledColor;" that applies them on Ravo take a longer wait.
constexpr int LedColorWaitMs = 100;

// A control of `kind` with its key and label; the kinds' helpers below fill in the rest.
ParamDescription control(const char *key, ParamKind kind, const char *labelKey)
{
    ParamDescription p;
    p.key = QLatin1String(key);
    p.kind = kind;
    p.labelKey = QLatin1String(labelKey);
    return p;
}

ParamDescription choice(const char *key, const char *labelKey, const QStringList &entries,
                        QStringList entryLabelKeys = {})
{
    ParamDescription p = control(key, ParamKind::Choice, labelKey);
    p.choices = entries;
    p.entryLabelKeys = std::move(entryLabelKeys);
    return p;
}

ParamDescription slider(const char *key, const char *labelKey, int maximum)
{
    ParamDescription p = control(key, ParamKind::Slider, labelKey);
    p.maximum = maximum;
    return p;
}

ParamDescription channelSelector(const QStringList &channels)
{
    ParamDescription p = choice("channel", "main2.channel", channels);
    p.selectsChannel = true;
    return p;
}

ParamDescription mode(const QStringList &modes)
{
    ParamDescription p = choice("mode", "main2.mode", modes,
                                {QStringLiteral("main2.game"), QStringLiteral("main2.work"),
                                 QStringLiteral("main2.mouse"), QStringLiteral("main2.pad")});
    // The game-pad mode works everywhere but on macOS: only there does choosing it need a word.
#ifdef Q_OS_MACOS
    p.noteEntry = QStringLiteral("Pad");
    p.noteKey = QStringLiteral("main2.macPadMode");
#endif
    return p;
}

QList<ParamDescription> sensitivities()
{
    QList<ParamDescription> list;
    for (const char *key : {"senseFwd", "senseLeft", "senseBwd", "senseRight"})
        list.append(choice(key, "main2.sensitivity", arraySensitivity()));
    return list;
}

ParamDescription stick(const QStringList &entries)
{
    return choice("stickMode", "main2.stickEmulation", entries,
                  {QStringLiteral("main2.leftStick"), QStringLiteral("main2.rightStick"),
                   QStringLiteral("main2.leftAndView")});
}

// Tarn and Kiro keep "off" as the unset cell value 255, Ravo as 0.
ParamDescription rotation(int offValue, bool onScreen)
{
    ParamDescription p = control("rotation", ParamKind::CheckBox, "main2.rotation");
    p.onValue = 1;
    p.offValue = offValue;
    p.onScreen = onScreen;
    return p;
}

// Tarn, Kiro and Ravo write every step of a drag, one write at a time; Morv only on release.
ParamDescription mouseSpeed(bool writesOnRelease)
{
    ParamDescription p = slider("mouseVel", "main2.mouseSpeed", 100);
    p.latestValueOnly = true;
    p.writesOnRelease = writesOnRelease;
    return p;
}

ParamDescription wheelSpeed()
{
    return choice("wheelVel", "main2.scrollSpeed", arrayWheelSpeed());
}

ParamDescription ledCondition(const QStringList &entries)
{
    return choice("led", "main2.ledCondition", entries);
}

// Kiro and Morv: one colour cell per channel, holding 255 for the channel's own colour
// (A blue, B green) and 0 for the other.
QList<ParamDescription> ledColours(const QStringList &entries)
{
    const QStringList labels{QStringLiteral("main2.blue"), QStringLiteral("main2.green")};
    ParamDescription a = choice("ledA", "main2.ledColor", entries, labels);
    a.channel = 0;
    a.ownColour = 0;
    ParamDescription b = choice("ledB", "main2.ledColor", entries, labels);
    b.channel = 1;
    b.ownColour = 1;
    return {a, b};
}

// Ravo's red, green and blue: the drag only moves params, the release writes and applies.
QList<ParamDescription> ledComponents()
{
    QList<ParamDescription> list;
    for (const char *key : {"ledR", "ledG", "ledB"}) {
        ParamDescription p = slider(key, "main2.ledColor", 127);
        p.writesOnRelease = true;
        p.storedBeforeWrite = true;
        p.waitMs = LedColorWaitMs;
        p.followUp = ParamFollowUp::ApplyLedColor;
        list.append(p);
    }
    return list;
}

// The layout is kept even when its write fails; the channel is then read in the new layout.
ParamDescription keyboard(ParamFollowUp followUp)
{
    ParamDescription p = choice("keyboard", "main2.keyboardLayout", arrayKeyboard());
    p.storedBeforeWrite = true;
    p.followUp = followUp;
    return p;
}

ParamDescription releaseWait()
{
    ParamDescription p = control("releaseWait", ParamKind::NumberField, "main2.releaseTime");
    p.maximum = 100;
    p.latestValueOnly = true;
    return p;
}

} // namespace

QList<ParamDescription> tarnParameters()
{
    return QList<ParamDescription>{channelSelector(tarnChannel()), mode(tarnMode())} + sensitivities()
           + QList<ParamDescription>{stick(tarnStickEmulate()), rotation(255, false), mouseSpeed(false), wheelSpeed(),
                                     keyboard(ParamFollowUp::ReadChannel)};
}

QList<ParamDescription> vellParameters()
{
    return {wheelSpeed(), keyboard(ParamFollowUp::ReadChannel)};
}

QList<ParamDescription> kiroParameters()
{
    return QList<ParamDescription>{channelSelector(kiroChannel()), mode(kiroMode())} + sensitivities()
           + QList<ParamDescription>{stick(kiroStickEmulate()), rotation(255, true), mouseSpeed(false), wheelSpeed(),
                                     ledCondition(kiroLedStatus())}
           + ledColours(kiroLed()) + QList<ParamDescription>{keyboard(ParamFollowUp::ReadChannel)};
}

QList<ParamDescription> morvParameters()
{
    return QList<ParamDescription>{channelSelector(morvChannel()), mouseSpeed(true), wheelSpeed(),
                                   ledCondition(morvLedStatus())}
           + ledColours(morvLed()) + QList<ParamDescription>{keyboard(ParamFollowUp::CompleteThenReadChannel)};
}

QList<ParamDescription> ravoParameters()
{
    return QList<ParamDescription>{channelSelector(ravoChannel()), mode(ravoMode())} + sensitivities()
           + QList<ParamDescription>{stick(ravoStickEmulate()), rotation(0, true), mouseSpeed(false), wheelSpeed()}
           + ledComponents() + QList<ParamDescription>{keyboard(ParamFollowUp::ReadChannel), releaseWait()};
}

} // namespace qv
