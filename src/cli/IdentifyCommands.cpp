#include "CliCommand.h"

namespace qv::cli {

void registerIdentifyCommands(CommandTable &)
{
}

} // namespace qv::cli
