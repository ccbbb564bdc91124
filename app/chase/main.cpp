#include "app/chase/Application.h"
#include "app/chase/LaunchOptions.h"

// On Android, renames main to SDL_main, which SDL's activity calls; nothing on the desktop.
#include <SDL_main.h>

int main(int argc, char** argv)
{
    const chase::ParseResult parsed = chase::ParseLaunchOptions(argc, argv);
    if (!parsed.Options) {
        return parsed.ExitCode;
    }
    return chase::RunApplication(*parsed.Options);
}
