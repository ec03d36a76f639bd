// The client connection every copy of the game makes to the relay server.
#pragma once

#include <string>

void SendLine(const std::string& text);
void CloseClient();
void SendThrow();
void AwaitPhase(const std::string& phase);
