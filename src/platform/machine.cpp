// placeholder until the emulated PC lands
