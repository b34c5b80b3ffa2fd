// The page's address as a link to a problem: "#problem=" and the text
// percent-encoded, or, for long texts, "#z=" and the text deflated
// (CompressionStream) in base64url, for the page's script (DepkeepAddress).
(function (root) {
  'use strict';

  // Links up to this long follow every change; longer ones are made,
  // compressed, only when asked for (setting a long address stalls the page).
  const QUICK_LINK = 8192;

  function setAddress(link) {
    try {
      history.replaceState(null, '', link);
    } catch (error) {
      // An address the browser refuses: the page works on without a link.
    }
  }

  async function transform(bytes, stream) {
    const piped = new Blob([bytes]).stream().pipeThrough(stream);
    return new Uint8Array(await new Response(piped).arrayBuffer());
  }

  function base64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function unbase64url(text) {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The plain link to `text` when it is short enough to follow every
  // change, or null. Percent-encoding never shortens, so a long text is not
  // even encoded.
  function quickLink(text) {
    if (text.length > QUICK_LINK) return null;
    const encoded = encodeURIComponent(text);
    return encoded.length <= QUICK_LINK ? `#problem=${encoded}` : null;
  }

  // The link to `text`: plain when short, deflated otherwise.
  async function link(text) {
    const quick = quickLink(text);
    if (quick !== null) return quick;
    if (typeof CompressionStream !== 'function') return `#problem=${encodeURIComponent(text)}`;
    const packed = await transform(new TextEncoder().encode(text), new CompressionStream('deflate-raw'));
    return `#z=${base64url(packed)}`;
  }

  // The problem in the address, or null.
  async function linkedProblem() {
    const hash = location.hash;
    if (hash.startsWith('#z=')) {
      try {
        const bytes = await transform(unbase64url(hash.slice(3)), new DecompressionStream('deflate-raw'));
        return new TextDecoder().decode(bytes);
      } catch (error) {
        return null;
      }
    }
    const prefix = '#problem=';
    if (!hash.startsWith(prefix)) return null;
    const encoded = hash.slice(prefix.length);
    try {
      return decodeURIComponent(encoded);
    } catch (error) {
      return encoded;  // not percent-encoding: taken as it stands
    }
  }

  root.DepkeepAddress = { QUICK_LINK, setAddress, quickLink, link, linkedProblem };
})(globalThis);
