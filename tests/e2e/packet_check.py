"""The check every data packet and ping carries after the handshake, for the
end-to-end tests' clients written in Python."""


def check(proof, data):
    """The check of a data packet or ping: a keyed hash of the accept's proof
    and every byte before the check."""
    h = (proof ^ 0x811C9DC5) & 0xFFFFFFFF
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    h ^= ((proof << 16) | (proof >> 16)) & 0xFFFFFFFF
    h ^= h >> 16
    h = (h * 0x7FEB352D) & 0xFFFFFFFF
    h ^= h >> 15
    h = (h * 0x846CA68B) & 0xFFFFFFFF
    h ^= h >> 16
    return h
