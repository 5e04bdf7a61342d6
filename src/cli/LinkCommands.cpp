#include "CliCommand.h"

namespace qv::cli {

void registerLinkCommands(CommandTable &)
{
}

} // namespace qv::cli
