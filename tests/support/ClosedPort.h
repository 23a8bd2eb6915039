#pragma once

// A port on 127.0.0.1 with nothing listening (bound once to learn a free one, then closed).
int ClosedPort();
