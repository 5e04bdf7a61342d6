#include "CliCommand.h"

namespace qv::cli {

void registerSettingsCommands(CommandTable &)
{
}

} // namespace qv::cli
