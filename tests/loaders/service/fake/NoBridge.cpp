// A library beside the test program that is no codec bridge: it exports nothing the bridge asks for.
extern "C" __attribute__((visibility("default"))) int NotABridge()
{
    return 1;
}
