#include "app/chase/Application.h"
#include "app/chase/LaunchOptions.h"

int main(int argc, char** argv)
{
    const chase::ParseResult parsed = chase::ParseLaunchOptions(argc, argv);
    if (!parsed.Options) {
        return parsed.ExitCode;
    }
    return chase::RunApplication(*parsed.Options);
}
