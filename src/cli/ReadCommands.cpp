#include "CliCommand.h"

namespace qv::cli {

void registerReadCommands(CommandTable &)
{
}

} // namespace qv::cli
