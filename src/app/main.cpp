// wrendal: the game client.
#include "app/app.h"

int main(int argc, char** argv) { return wrendal::runApp(argc, argv); }
