#include "ModalSession.h"

ModalSession::~ModalSession() = default;
